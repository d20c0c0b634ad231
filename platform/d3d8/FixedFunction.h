#pragma once
#include "platform/d3d8/DeviceState.h"

#include <array>
#include <cstddef>
#include <string>

// What changes the generated shaders of the fixed-function emulation. Blending,
// depth, culling, fill mode, filters and address modes are GL state instead.
enum class StageTexture : DWORD { None, Flat, Cube, Volume };

struct FixedFunctionStage {
    DWORD colourOp = 0, colourArg0 = 0, colourArg1 = 0, colourArg2 = 0;
    DWORD alphaOp = 0, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
    StageTexture texture = StageTexture::None;
    DWORD texCoordIndex = 0;  // set number and generation mode
    DWORD transformFlags = 0; // COUNTn and PROJECTED

    bool operator==(const FixedFunctionStage&) const = default;
};

struct FixedFunctionKey {
    DWORD fvf = 0;
    DWORD stageCount = 0; // stages processed
    DWORD alphaFunc = 0;  // 0: no alpha test
    DWORD flatShading = 0;
    DWORD specular = 0;
    std::array<FixedFunctionStage, kTextureStages> stages{};

    bool operator==(const FixedFunctionKey&) const = default;
};

struct FixedFunctionKeyHash {
    size_t operator()(const FixedFunctionKey& key) const;
};

// The key for drawing with this state and vertex format; textures[s] is the
// kind bound to stage s; stageCount comes from the texture-stage cascade rule.
FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, DWORD fvf,
                                      const std::array<StageTexture, kTextureStages>& textures, DWORD stageCount);

// Vertex attribute locations the generated vertex shader reads.
enum : unsigned {
    kPositionAttribute = 0,
    kNormalAttribute = 1,
    kDiffuseAttribute = 2,
    kSpecularAttribute = 3,
    kFirstTexCoordAttribute = 4, // sets 0 to 7
};

// The D3DTEXOPCAPS_ bits of the texture operations the generated shaders
// draw (bump mapping and premodulation are not among them).
DWORD FixedFunctionTextureOpCaps();

// GLSL 3.30 sources. Uniforms: uWorldView, uProjection, uViewport (x, y, width,
// height), uTexMatrix[8], uTextureFactor, uAlphaRef (0 to 255), uTexture0..7.
std::string FixedFunctionVertexShader(const FixedFunctionKey& key);
std::string FixedFunctionFragmentShader(const FixedFunctionKey& key);
