/*
 * Evaluates the operations of one material stage at time t. Texture coordinate operations fold
 * into a single affine transform that is then applied to each vertex; colour operations fold into
 * a single colour that fills the destination array. Operations run in array order, and the order
 * matters because each acts on the result of those before it. Parameters and running state share
 * the numbered words of an operation, so shake and random operations write their next change time
 * and current value back into the array. Both entry points pass over types they do not handle, so
 * a mixed list can go to either.
 */
#include "effects/scene/StageAnimation.h"

#include "effects/scene/SceneRenderer.h"
#include "effects/scene/SceneRandom.h"
#include "render/MaterialTypes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

enum Axis : std::int32_t { kAxisU = 0, kAxisV = 1, kAxisUV = 2 };

bool UsesU(std::int32_t axis) { return axis == kAxisU || axis == kAxisUV; }
bool UsesV(std::int32_t axis) { return axis == kAxisV || axis == kAxisUV; }

// u' = a u + b v + c, v' = d u + e v + f.
struct UvTransform {
    float a = 1, b = 0, c = 0;
    float d = 0, e = 1, f = 0;

    // Scales the whole output row, offset included, so the operation composes after the ones
    // already gathered. Scaling a and b alone would apply it before the earlier shifts.
    void Scale(float su, float sv)
    {
        a *= su, b *= su, c *= su;
        d *= sv, e *= sv, f *= sv;
    }
    void Shift(float tu, float tv)
    {
        c += tu;
        f += tv;
    }
    // About (cu, cv): u' = du cos - dv sin + cu, v' = dv cos + du sin + cv.
    void Rotate(float angle, float cu, float cv)
    {
        const float cs = std::cos(angle), sn = std::sin(angle);
        Shift(-cu, -cv);
        // The copy is needed because the first new row overwrites a, b and c, which the second row
        // still reads.
        const UvTransform t = *this;
        a = cs * t.a - sn * t.d, b = cs * t.b - sn * t.e, c = cs * t.c - sn * t.f;
        d = sn * t.a + cs * t.d, e = sn * t.b + cs * t.e, f = sn * t.c + cs * t.f;
        Shift(cu, cv);
    }
};

// An integer from a float count, held within the int range.
int ClampedCount(float value)
{
    constexpr float kLargest = 2147483520.0f; // the largest float below 2^31
    // Written as a negated test so that NaN also gives 0.
    if (!(value > 0.0f))
        return 0;
    // Converting a float of 2^31 or more to int is undefined, hence the cap before the cast.
    return static_cast<int>(std::min(value, kLargest));
}

float Saturate(float f)
{
    if (f > 1.0f)
        f = 1.0f;
    if (f < 0.0f)
        f = 0.0f;
    return f;
}

// A wave whose period is 0 or not finite holds the value it starts with,
// f = 0 (its offset).
bool HasPeriod(float period) { return period != 0.0f && std::isfinite(period); }

// x within one period P of t + phase, as the integer cut gives it.
float Wrap(float t, float phase, float period)
{
    const float x = t + phase;
    // The cut goes toward zero, so a negative x keeps its sign: with a period of 4, x = 9 gives 1
    // and x = -1 stays -1.
    return x - std::trunc(x / period) * period;
}

// A random walk: at each change the stored offsets in words 7 and 8 move by one random step and
// are held between words 3 and 4. Between changes the stored offsets are applied again, so the
// texture stays still until word 6, the next change time, is due.
void ApplyShake(MaterialStageOp& op, float t, UvTransform& uv)
{
    const float amplitude = op.Float(1);
    if (IsStageChangeDue(op.Float(6), op.Float(2), t) && amplitude > 0.0f) {
        op.SetFloat(6, t + op.Float(2));
        const int k = ClampedCount(amplitude * 100 * 2);
        // An amplitude such as 0.004 gives k = 0, which would make the remainder a division by
        // zero; the offsets then stay as they are. With amplitude 0.5, k is 100 and a remainder of
        // 0..99 gives steps from -0.5 to 0.49.
        if (k != 0) {
            const float offset = static_cast<float>(SceneRandom() % k) * 0.01f - amplitude;
            const std::int32_t axis = op.Int(5);
            // Both axes receive the same step in one change, but each is clamped from its own
            // stored value, so they can drift apart at the limits.
            for (int word : {7, 8}) {
                if (!(word == 7 ? UsesU(axis) : UsesV(axis)))
                    continue;
                float value = op.Float(word) + offset;
                if (value < op.Float(3))
                    value = op.Float(3);
                if (value > op.Float(4))
                    value = op.Float(4);
                op.SetFloat(word, value);
            }
        }
    }
    uv.Shift(op.Float(7), op.Float(8));
}

void ApplyUvOp(MaterialStageOp& op, float t, UvTransform& uv)
{
    switch (op.type) {
    case kOpScaleUV: uv.Scale(op.Float(1), op.Float(2)); break;
    case kOpShiftUV: uv.Shift(op.Float(1), op.Float(2)); break;
    case kOpShakeUV: ApplyShake(op, t, uv); break;
    // fmod drops whole multiples of 64, keeping the offset small however long the clock runs. On a
    // texture that repeats every unit the jump does not show, provided no later operation scales
    // or rotates the coordinates.
    case kOpScrollUV: uv.Shift(std::fmod(t * op.Float(1), 64.0f), std::fmod(t * op.Float(2), 64.0f)); break;
    // Word 3 is in degrees per unit of time: 90 at t = 1 is a quarter turn, about 1.5708 radians.
    case kOpRotateUV: uv.Rotate(op.Float(3) * 0.0027777778f * kTwoPi * t, op.Float(1), op.Float(2)); break;
    case kOpStretchSinUV: {
        const float f = std::sin(t * op.Float(5)) * op.Float(3) + op.Float(4);
        const float su = UsesU(op.Int(6)) ? f : 1.0f, sv = UsesV(op.Int(6)) ? f : 1.0f;
        // Moving the centre to the origin first and back afterwards keeps that point fixed while
        // the rest stretches around it.
        uv.Shift(-op.Float(1), -op.Float(2));
        uv.Scale(su, sv);
        uv.Shift(op.Float(1), op.Float(2));
        break;
    }
    default: break;
    }
}

void MultiplyChannels(ColorValue& c, float f, std::int32_t selector)
{
    switch (selector) {
    case 0: c.red *= f; break;
    case 1: c.green *= f; break;
    case 2: c.blue *= f; break;
    case 3: c.alpha *= f; break;
    case 4: c.red *= f, c.green *= f, c.blue *= f; break;
    case 5: c.red *= f, c.green *= f, c.blue *= f, c.alpha *= f; break;
    default: break;
    }
}

// Rises from 0 to 1, then falls back to 0, before word 4 scales it and word 5 is added. With rise
// 1, fall 4 and no phase, t = 7 wraps to x = 2 and gives 1 - 1/4 = 0.75.
float WaveFactor(const MaterialStageOp& op, float t)
{
    const float rise = op.Float(2), fall = op.Float(3);
    if (!HasPeriod(rise + fall))
        return Saturate(op.Float(5));
    const float x = Wrap(t, op.Float(1), rise + fall);
    const float f = x <= rise ? x / rise : 1 - (x - rise) / fall;
    return Saturate(f * op.Float(4) + op.Float(5));
}

float SinFactor(const MaterialStageOp& op, float t)
{
    float y = (t + op.Float(1)) * op.Float(4);
    // Removes whole turns, which leaves the sine unchanged but keeps its argument small.
    y = y - static_cast<float>(static_cast<int>(y / kTwoPi)) * kTwoPi;
    return Saturate(std::sin(y) * op.Float(2) + op.Float(3));
}

// Four phases in one period: held at 0, rising, held at 1, falling. With lengths 1, 2, 1 and 4, x
// = 2 is halfway up and x = 6 halfway down, both giving 0.5.
float MultiWaveFactor(const MaterialStageOp& op, float t)
{
    const float low = op.Float(2), rise = op.Float(3), high = op.Float(4), fall = op.Float(5);
    if (!HasPeriod(low + rise + high + fall))
        return Saturate(op.Float(7));
    const float x = Wrap(t, op.Float(1), low + rise + high + fall);
    float f = 1 - (x - low - rise - high) / fall;
    if (x < low)
        f = 0;
    else if (x < low + rise)
        f = (x - low) / rise;
    else if (x < low + rise + high)
        f = 1;
    return Saturate(f * op.Float(6) + op.Float(7));
}

float RandomFactor(MaterialStageOp& op, float t)
{
    const float minimum = op.Float(1), maximum = op.Float(2);
    if (IsStageChangeDue(op.Float(5), op.Float(3), t)) {
        op.SetFloat(5, t + op.Float(3));
        const int k = ClampedCount((maximum - minimum) * 100);
        if (k != 0)
            op.SetFloat(6, static_cast<float>(static_cast<unsigned>(SceneRandom()) % static_cast<unsigned>(k)) * 0.01f +
                               minimum);
    }
    // Clamping on each call also covers k = 0, where no new value is stored, and bounds that
    // changed since the last pick. The result is not held to 0..1 as the wave factors are.
    float f = op.Float(6);
    if (f > maximum)
        f = maximum;
    if (f < minimum)
        f = minimum;
    return f;
}

void ApplyColourOp(MaterialStageOp& op, float t, ColorValue& c)
{
    switch (op.type) {
    // Replaces the colour instead of multiplying it, so whatever earlier operations made is lost.
    case kOpSetDiffuse:
        c.red = static_cast<float>(op.Word(1)) / 255;
        c.green = static_cast<float>(op.Word(2)) / 255;
        c.blue = static_cast<float>(op.Word(3)) / 255;
        c.alpha = static_cast<float>(op.Word(4)) / 255;
        break;
    case kOpWaveDiffuse: MultiplyChannels(c, WaveFactor(op, t), op.Int(6)); break;
    case kOpSinDiffuse: MultiplyChannels(c, SinFactor(op, t), op.Int(5)); break;
    case kOpMultiWaveDiffuse: MultiplyChannels(c, MultiWaveFactor(op, t), op.Int(8)); break;
    case kOpRandDiffuse: MultiplyChannels(c, RandomFactor(op, t), op.Int(4)); break;
    default: break;
    }
}

} // namespace

// If next is 100, the interval 2 and the clock restarts at 0, the second test fires because 100
// lies more than 2 ahead. Without it the animation would stand still until t passed 100 again. At
// t equal to next the change is not yet due.
bool IsStageChangeDue(float next, float interval, float t)
{
    // A next change further ahead than one interval (with a few units of
    // rounding) comes from a wrapped or re-based clock.
    return t > next || next - t > interval + 1e-6f * std::fabs(next);
}

std::uint32_t PackStageColour(const ColorValue& c)
{
    // The range is tested before the cast, so the cast sees only values between 0 and 255. NaN
    // fails both tests and packs as 0; 0.5 gives 127.5, cut to 127.
    const auto channel = [](float value) {
        const float scaled = value * 255;
        return static_cast<std::uint32_t>(scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<int>(scaled) : 0);
    };
    return channel(c.alpha) << 24 | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

void SceneRenderer::AnimateStageTexCoords(MaterialStageOp* ops, int opCount, float t, const MeshTexCoord* source,
                           MeshTexCoord* destination, int vertexCount)
{
    // The operations run once per call, not once per vertex, so timed ones advance only once and
    // all vertices share the same offset.
    UvTransform uv;
    for (int i = 0; i < opCount; ++i)
        ApplyUvOp(ops[i], t, uv);
    for (int v = 0; v < vertexCount; ++v) {
        // Copying the source coordinate first lets source and destination be the same array.
        const MeshTexCoord s = source[v];
        destination[v] = {uv.a * s.u + uv.b * s.v + uv.c, uv.d * s.u + uv.e * s.v + uv.f};
    }
}

void SceneRenderer::AnimateStageDiffuse(MaterialStageOp* ops, int opCount, float t, ColorValue* destination, int vertexCount)
{
    // Every operation scales all vertices alike: one colour for the stage.
    ColorValue c;
    c.red = c.green = c.blue = c.alpha = 1.0f;
    for (int i = 0; i < opCount; ++i)
        ApplyColourOp(ops[i], t, c);
    // Packed after the last operation. Only argb is clamped here; the float channels keep their
    // computed values.
    c.argb = PackStageColour(c);
    std::fill(destination, destination + vertexCount, c);
}
