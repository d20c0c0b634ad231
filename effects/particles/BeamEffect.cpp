/*
 * Animates a beam as a sum of random levels and draws it as one triangle strip. Update decides
 * whether to jump, moves each level's timer, then rebuilds pointDisplacements and thicknessFactor,
 * which Render only reads, so Update has to run first for a change of shape to show. Levels refer
 * to the same index in all the per-level arrays, whose sizes are fixed by the constructor. The
 * setters for the ends and the thickness also refresh the bounding box.
 */
#include "effects/particles/BeamEffect.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/ParticleMath.h"
#include "foundation/Random.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// At 11 bits the strip has 2049 points, or 4098 vertices of 24 bytes each.
constexpr std::int32_t kMaxNodeBits = 11;
constexpr float kMinTimeScale = 0.001f;
// The shortest level period: a large time exponent would otherwise
// underflow it to 0, and the timers divided by it would turn to NaN.
constexpr float kMinLevelPeriod = std::numeric_limits<float>::min();
constexpr DWORD kBeamFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Copied into the vertex stream as raw bytes, so the field order and size must match kBeamFormat:
// 12 bytes of position, 4 of colour, 8 of texture coordinates.
struct BeamVertex {
    Vector3 position;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(BeamVertex) == 24);

// Its slope is 0 at x = 0 and x = 1, so glides that follow each other join without a kink. There
// is no clamp; callers keep x within 0 to 1.
float Smoothstep(float x) { return (3.0f - 2.0f * x) * x * x; }

// Byte by byte from a (t = 0) to b (t = 1).
std::uint32_t LerpColour(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto from = static_cast<float>((a >> shift) & 0xFFu);
        const auto to = static_cast<float>((b >> shift) & 0xFFu);
        const float unit = std::clamp((from + (to - from) * t) / 255.0f, 0.0f, 1.0f);
        // Adding 0.5 rounds to nearest: halfway from 0 to 255 gives 128. The clamp above keeps a
        // result from spilling into the next byte.
        out |= static_cast<std::uint32_t>(unit * 255.0f + 0.5f) << shift;
    }
    return out;
}

std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

// Stage 0 modulates the texture by the vertex colour; without a texture the colour stands alone.
void SetBeamStates(TextureHandle texture, std::uint32_t source, std::uint32_t destination)
{
    rdSetTexture(texture, 0);
    rdSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (texture == -1) {
        rdSetColorOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
        rdSetAlphaOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    } else {
        rdSetColorOp(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0);
        rdSetAlphaOp(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0);
    }
    // Stage 1 is switched off so that a setting left there by an earlier draw does not take part.
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 1);
    rdSetVertexFormat(kBeamFormat, -1);
    rdSetBlendMode(source, destination);
    rdSetTextureAddressUV(D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, 0);
}

} // namespace

float BeamRandomSigned(float x)
{
    // Dividing as double keeps all 32 bits until the final cast. A raw 0 gives -x and 2147483648
    // gives 0.
    return static_cast<float>(static_cast<double>(RandomUInt32()) / 2147483648.0 - 1.0) * x;
}

float BeamRandomUnsigned(float x)
{
    return static_cast<float>(static_cast<double>(RandomUInt32()) / 4294967296.0) * x;
}

float BeamPow(float base, float exponent) { return std::pow(base, exponent); }

BeamEffect::BeamEffect(std::int32_t nodeBits, float timeScale, float timeExponent)
    : levelCount(std::clamp(nodeBits, 0, kMaxNodeBits))
{
    // NaN falls to the smallest scale as well.
    const float scale = timeScale >= kMinTimeScale ? timeScale : kMinTimeScale;
    // The number of segments is a power of two, which both PlacePoints and the stride in Render
    // depend on.
    pointCount = (1 << levelCount) + 1;
    pointDisplacements.assign(static_cast<std::size_t>(pointCount), 0.0f);
    const auto levels = static_cast<std::size_t>(levelCount);
    currentValues.resize(levels);
    targetValues.resize(levels);
    valueCounts.resize(levels);
    levelPeriods.resize(levels);
    // Timers and patterns start at 0, so a new beam is straight until its first random values come
    // in.
    levelTimers.assign(levels, 0.0f);
    currentThicknessOffsets.assign(levels, 0.0f);
    targetThicknessOffsets.assign(levels, 0.0f);
    for (std::size_t k = 0; k < levels; ++k) {
        // Gives 1, 3, 7 and so on: the inner points left when the beam is halved k + 1 times.
        valueCounts[k] = (2 << k) - 1;
        currentValues[k].assign(static_cast<std::size_t>(valueCounts[k]), 0.0f);
        targetValues[k].assign(static_cast<std::size_t>(valueCounts[k]), 0.0f);
        // Periods never grow with k. With scale 1 and exponent 1 they are 1, 0.5, 0.25; Jump
        // relies on level 0 having the longest.
        const float period = scale * std::exp2(-static_cast<float>(k) * std::fabs(timeExponent));
        levelPeriods[k] = period >= kMinLevelPeriod ? period : kMinLevelPeriod;
    }
}

void BeamEffect::Update(float dt)
{
    // Non-positive exponents make finer levels weigh no more than coarser ones, whichever sign the
    // caller gave.
    amplitudeExponent = -std::fabs(amplitudeExponent);
    flickeringExponent = -std::fabs(flickeringExponent);
    minThicknessCoef = std::clamp(minThicknessCoef, 0.0f, 1.0f);
    const bool forced = dt == -1.0f;
    jumpTimer += dt;
    // A beam with a jumpPeriod but no planned jump, as after construction, jumps at once, and that
    // jump plans the next. Setting jumpPeriod to 0 lets a planned jump still happen; Jump then
    // ends the series.
    if ((nextJump > 0.0f && jumpTimer > nextJump) || (nextJump <= 0.0f && jumpPeriod > 0.0f) || forced)
        Jump(dt);
    float sum = 0.0f;
    for (int k = 0; k < levelCount; ++k)
        sum += std::exp2(static_cast<float>(k) * flickeringExponent);
    // Scaled so that all offsets together reach at most (1 - minThicknessCoef) / 2 either way.
    // With 0.2, PlacePoints starts from 0.6 and the offsets add up to 0.4 at most, so the factor
    // stays between 0.2 and 1.
    const float thicknessScale = (1.0f - minThicknessCoef) / sum * 0.5f;
    for (int k = 0; k < levelCount; ++k)
        AdvanceLevel(k, dt, thicknessScale);
    PlacePoints();
}

// Every level takes new values: dt becomes three periods of level 0.
void BeamEffect::Jump(float& dt)
{
    // Three periods of the slowest level push every level into the last branch of AdvanceLevel,
    // whatever its timer held. The caller's dt is replaced, so the -1 of a forced jump never
    // reaches the level timers.
    dt = levelCount > 0 ? 3.0f * levelPeriods[0] : 0.0f;
    jumpTimer = 0.0f;
    if (jumpPeriod <= 0.0f) {
        nextJump = -1.0f;
        return;
    }
    maxJumpPeriodCoef = std::min(maxJumpPeriodCoef, 1.0f);
    // The argument is zero or negative, so the random part only shortens the wait: a period of 2
    // with coefficient 0.25 gives a jump after 0.5 to 2 seconds.
    nextJump = jumpPeriod + BeamRandomUnsigned((maxJumpPeriodCoef - 1.0f) * jumpPeriod);
}

void BeamEffect::AdvanceLevel(int k, float dt, float thicknessScale)
{
    const auto i = static_cast<std::size_t>(k);
    const float amplitude = std::exp2(static_cast<float>(k) * amplitudeExponent) * waveAmplitude;
    const float flicker = std::exp2(static_cast<float>(k) * flickeringExponent) * thicknessScale;
    const float period = levelPeriods[i];
    const float t = levelTimers[i] + dt;
    std::vector<float>& current = currentValues[i];
    std::vector<float>& target = targetValues[i];
    if (t < period) {
        levelTimers[i] = t;
    } else if (t - period <= period) {
        // The old target becomes the starting pattern before new targets are drawn, so the shape
        // carries on from where it had arrived.
        current = target;
        currentThicknessOffsets[i] = targetThicknessOffsets[i];
        for (float& value : target)
            value = BeamRandomSigned(amplitude);
        targetThicknessOffsets[i] = BeamRandomSigned(flicker);
        levelTimers[i] = t - period;
    } else {
        // More than one full period has passed, so the old target is out of date too and both
        // patterns are drawn afresh.
        for (std::size_t j = 0; j < current.size(); ++j) {
            current[j] = BeamRandomSigned(amplitude);
            target[j] = BeamRandomSigned(amplitude);
        }
        currentThicknessOffsets[i] = BeamRandomSigned(flicker);
        targetThicknessOffsets[i] = BeamRandomSigned(flicker);
        levelTimers[i] = std::fmod(t - period, period);
    }
}

// Level k puts value j at point (j + 1) x 2^(n - k - 1) and glides to 0 at both ends.
void BeamEffect::PlacePoints()
{
    std::fill(pointDisplacements.begin(), pointDisplacements.end(), 0.0f);
    thicknessFactor = (minThicknessCoef + 1.0f) * 0.5f;
    for (int k = 0; k < levelCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float s = Smoothstep(levelTimers[i] / levelPeriods[i]);
        thicknessFactor += s * targetThicknessOffsets[i] + (1.0f - s) * currentThicknessOffsets[i];
        // With 3 levels the steps are 4, 2 and 1: level 0 has its value at point 4, level 1 at
        // points 2, 4 and 6.
        const int step = 1 << (levelCount - k - 1);
        float previous = 0.0f;
        std::size_t p = 0;
        for (int j = 0; j < valueCounts[i]; ++j) {
            const auto at = static_cast<std::size_t>(j);
            const float v = s * targetValues[i][at] + (1.0f - s) * currentValues[i][at];
            for (int m = 0; m < step; ++m, ++p) {
                // At m = 0 the weight is 0, so the run starts exactly on the previous value; v
                // itself is reached at the first point of the next run.
                const float w = Smoothstep(static_cast<float>(m) / static_cast<float>(step));
                pointDisplacements[p] += w * v + (1.0f - w) * previous;
            }
            previous = v;
        }
        // The last run glides back to 0. The runs cover 2^n points, so the final point keeps the 0
        // from the fill and the beam stays fixed to its end.
        for (int m = 0; m < step; ++m, ++p)
            pointDisplacements[p] += (1.0f - Smoothstep(static_cast<float>(m) / static_cast<float>(step))) * previous;
    }
}

void BeamEffect::Render(const Vector3& camera, float opacity)
{
    const Vector3 d = end - start;
    const float length = Vec3Length(d);
    // Leaves before the division by length below.
    if (length == 0.0f)
        return;
    SetBeamStates(texture, sourceBlend, destinationBlend);
    // Opacity acts as a ceiling, not a factor: with a start alpha of 128, opacity 0.75 still gives
    // 128 and 0.2 gives 51. Both ends use this alpha, and the end colour's own is dropped.
    const std::int32_t alpha = std::min(static_cast<std::int32_t>(startColour >> 24), FloatToInt32(opacity * 255.0f));
    if (alpha <= 0)
        return;
    const std::uint32_t from = WithAlpha(startColour, static_cast<std::uint32_t>(alpha));
    const std::uint32_t to = WithAlpha(endColour, static_cast<std::uint32_t>(alpha));

    // Far beams take every stride-th point; the two ends always stay.
    const float nearest = std::min(Vec3Length(camera - start), Vec3Length(camera - end));
    // With 16 segments, length 10 and the camera 15 away, the ratio is 3 and the stride 4. As a
    // power of two it divides the segments evenly, so the loop below lands on the last point.
    const float ratio = 2.0f * nearest / length;
    const int segments = pointCount - 1;
    int stride = 1;
    while (stride < ratio && stride < segments)
        stride *= 2;

    // The count must equal what the loop writes, two vertices per kept point: 16 segments at
    // stride 4 make 5 points and 10 vertices.
    rdBeginPrimitive(D3DPT_TRIANGLESTRIP, static_cast<std::uint32_t>(segments / stride * 2 + 2));
    if (!rdVertexWritePointer)
        return;
    const Vector3 step = d * (static_cast<float>(stride) / static_cast<float>(segments));
    Vector3 side;
    // One sideways direction, taken from the middle of the beam, serves the whole strip for both
    // displacement and width.
    Vector3Normalize(side, Vec3Cross(d, camera - (start + end) * 0.5f));
    // Added on both sides, so the drawn width is twice thickness times thicknessFactor.
    const Vector3 half = side * (thickness * thicknessFactor);
    for (int i = 0; i < pointCount; i += stride) {
        const Vector3 b = start + step * static_cast<float>(i / stride);
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 q = b + side * pointDisplacements[static_cast<std::size_t>(i)];
        const std::uint32_t colour = LerpColour(from, to, t);
        const BeamVertex pair[2] = {{q - half, colour, 0.0f, t}, {q + half, colour, 1.0f, t}};
        std::memcpy(rdVertexWritePointer, pair, sizeof(pair));
        rdVertexWritePointer += sizeof(pair);
    }
    rdEndPrimitive(false);
}

void BeamEffect::UpdateBounds()
{
    // Thickness counts in full because Render uses it as a half width. Thickness 1 and amplitude 3
    // grow the box by 4.04 on each side.
    const float grow = (thickness + waveAmplitude) * 1.01f;
    const Vector3 margin = {grow, grow, grow};
    boundsMin = Vector3{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)} - margin;
    boundsMax = Vector3{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)} + margin;
    centre = (boundsMin + boundsMax) * 0.5f;
}

void BeamEffect::SetThickness(float value)
{
    thickness = value;
    UpdateBounds();
}

// The box spans both ends, so on a new beam it reaches to the origin until SetEnd is called as
// well.
void BeamEffect::SetStart(const Vector3& point)
{
    start = point;
    UpdateBounds();
}

void BeamEffect::SetEnd(const Vector3& point)
{
    end = point;
    UpdateBounds();
}

void BeamEffect::SetBlend(std::uint32_t source, std::uint32_t destination)
{
    sourceBlend = source;
    destinationBlend = destination;
}

void BeamEffect::SetParameters(float amplitude, float minThickness, float amplitudePower, float flickeringPower,
                               float period, float maxPeriodCoef)
{
    // Values are stored as given; Update brings the exponents and minThicknessCoef into range, and
    // Jump caps maxJumpPeriodCoef.
    waveAmplitude = amplitude;
    minThicknessCoef = minThickness;
    amplitudeExponent = amplitudePower;
    flickeringExponent = flickeringPower;
    jumpPeriod = period;
    maxJumpPeriodCoef = maxPeriodCoef;
}

void UpdateBeams(float dt)
{
    BeamList& list = GetBeamList();
    for (int slot = 0; slot < list.Count(); ++slot)
        list.At(slot)->Update(dt);
}
