#pragma once
#include "foundation/Vector3.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <vector>

// A lightning bolt between two points: a strip of camera-facing quads whose
// points are displaced sideways by a sum of random levels. Level k holds
// 2^(k+1) - 1 values that glide from one random pattern to the next over its
// period; the thickness flickers and the whole shape jumps now and then.
class BeamEffect {
public:
    // Node bits are held in 0..11 (a strip of 2^n + 1 points fits one
    // dynamic buffer); a time scale below 0.001 counts as 0.001, and no
    // level period falls below the smallest normal float.
    BeamEffect(std::int32_t nodeBits, float timeScale, float timeExponent);
    virtual ~BeamEffect() = default;

    // Advances the shape by dt seconds; dt = -1.0 forces a jump.
    void Update(float dt);
    // Draws the strip facing the camera; opacity scales the start colour's alpha.
    void Render(const Vector3& camera, float opacity);

    // The box of the two ends grown by (thickness + wave amplitude) x 1.01.
    void UpdateBounds();
    void SetThickness(float value);
    void SetStart(const Vector3& point);
    void SetEnd(const Vector3& point);
    void SetBlend(std::uint32_t source, std::uint32_t destination);
    void SetParameters(float amplitude, float minThickness, float amplitudePower, float flickeringPower,
                       float period, float maxPeriodCoef);
    void SetTexture(TextureHandle handle) { texture = handle; }
    void SetStartColor(std::uint32_t argb) { startColour = argb; }
    void SetEndColor(std::uint32_t argb) { endColour = argb; }
    const Vector3* GetBoundsMin() const { return &boundsMin; }
    const Vector3* GetBoundsMax() const { return &boundsMax; }

    std::uint32_t sourceBlend = 5;      // source alpha
    std::uint32_t destinationBlend = 6; // inverse source alpha
    std::int32_t levelCount = 0;
    std::vector<std::vector<float>> currentValues; // per level, the pattern it glides from
    std::vector<std::vector<float>> targetValues;  // and to
    std::vector<float> pointDisplacements;         // 2^n + 1
    std::int32_t pointCount = 0;
    std::vector<std::int32_t> valueCounts;
    std::vector<float> levelPeriods;
    std::vector<float> levelTimers;
    std::vector<float> currentThicknessOffsets;
    std::vector<float> targetThicknessOffsets;
    float thicknessFactor = 1.0f;
    float jumpTimer = 0.0f;
    float waveAmplitude = 0.0f;
    float minThicknessCoef = 0.0f; // held in [0, 1]
    float thickness = 0.0f;
    float amplitudeExponent = 0.0f;  // held at minus its absolute value
    float flickeringExponent = 0.0f; // likewise
    float nextJump = -1.0f;          // jump timer value of the next jump; -1 for none
    float jumpPeriod = 0.0f;
    float maxJumpPeriodCoef = 1.0f; // held at most 1
    TextureHandle texture = -1;
    Vector3 start{};
    Vector3 end{};
    Vector3 boundsMin{};
    Vector3 boundsMax{};
    Vector3 centre{};
    std::uint32_t startColour = 0; // 0xAARRGGBB
    std::uint32_t endColour = 0;

private:
    void Jump(float& dt);
    void AdvanceLevel(int k, float dt, float thicknessScale);
    void PlacePoints();
};

// Every beam of the list advanced by dt, in slot order.
void UpdateBeams(float dt);

// A random value in [-x, x) and one in [0, x), from the global generator.
float BeamRandomSigned(float x);
float BeamRandomUnsigned(float x);
// pow for the beam code (no caller).
float BeamPow(float base, float exponent);
