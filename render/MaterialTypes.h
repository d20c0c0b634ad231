#pragma once
#include <array>
#include <bit>
#include <cstdint>

constexpr int kMaxMaterialStages = 8;
constexpr int kMaxStageOps = 64;
constexpr int kMaxTerrainLayers = 8;
constexpr int kStageOpWords = 16;
constexpr int kMaxAnimTextureFrames = 13; // w2 to w14
constexpr int kMaxRndTextures = 14;       // w3 to w16

enum MaterialStageOpType : std::uint32_t {
    kOpSelectTexture = 0,
    kOpAnimTexture = 1,
    kOpRndTexture = 2,
    kOpLightTexture = 3,
    kOpTextureBlend = 4,
    kOpSrcBlend = 5,
    kOpDestBlend = 6,
    kOpSetDiffuse = 7,
    kOpWaveDiffuse = 8,
    kOpSinDiffuse = 9,
    kOpMultiWaveDiffuse = 10,
    kOpRandDiffuse = 11,
    kOpScaleUV = 12,
    kOpShiftUV = 13,
    kOpShakeUV = 14,
    kOpScrollUV = 15,
    kOpRotateUV = 16,
    kOpStretchSinUV = 17,
};

// One operation of a procedural-shader stage: a type and the parameter words
// w1 to w16, each a float, an integer, a texture handle or a name's value.
struct MaterialStageOp {
    std::uint32_t type = 0;
    std::array<std::uint32_t, kStageOpWords> words{};
    // AnimTexture: how many frame handles stand in w2 onward.
    std::uint32_t frameCount = 0;

    // word is 1 to 16.
    std::uint32_t Word(int word) const { return words[word - 1]; }
    std::int32_t Int(int word) const { return static_cast<std::int32_t>(words[word - 1]); }
    float Float(int word) const { return std::bit_cast<float>(words[word - 1]); }
    void SetWord(int word, std::uint32_t value) { words[word - 1] = value; }
    void SetInt(int word, std::int32_t value) { words[word - 1] = static_cast<std::uint32_t>(value); }
    void SetFloat(int word, float value) { words[word - 1] = std::bit_cast<std::uint32_t>(value); }
};

// One layer of a layered terrain; handles are -1 when none.
struct TerrainLayer {
    std::int32_t maskTexture = -1;
    std::int32_t texture = -1;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
};
