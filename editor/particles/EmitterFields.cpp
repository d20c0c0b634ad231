/*
 * Links number controls of the emitter dialog to members of EmitterParams and converts between
 * their values and text. A control id is looked up in kFields, and the entry's member pointers
 * then tell EmitterFieldText and WriteEmitterField which member to use and whether it is a float
 * or an integer. Text that holds no number is stored as 0 and does not keep the old value.
 */
#include "editor/particles/EmitterFields.h"

#include "editor/resources/Resource.h"
#include "effects/particles/EmitterParams.h"
#include "platform/win32/TextNumbers.h"

#include <charconv>
#include <cstdio>

namespace {

using P = EmitterParams;

// Float and Integer each set one of the two member pointers and leave the other null, which is how
// the type is told apart later.
constexpr EmitterField Float(int id, float P::*field) { return {id, field, nullptr}; }
constexpr EmitterField Integer(int id, int P::*field) { return {id, nullptr, field}; }

const EmitterField kFields[] = {
    Float(IDC_EMITTER_LIFE, &P::emitterLife),             Float(IDC_EMITTER_WAIT, &P::wait),
    Float(IDC_FREQUENCY, &P::frequency),                  Integer(IDC_PARTICLE_COUNT, &P::particlesPerCycle),
    Float(IDC_ROTATION_ANGLE, &P::rotationStep),          Float(IDC_ROTATION_VARIANCE, &P::rotationStepVariance),
    Float(IDC_EMITTER_WIDTH, &P::width),                  Float(IDC_EMITTER_HEIGHT, &P::height),
    Float(IDC_SPREAD_X, &P::spreadX),                     Float(IDC_SPREAD_Y, &P::spreadY),
    Float(IDC_GENERATOR_VALUE, &P::pulseWaitOrCycleStep), Float(IDC_GENERATOR_VARIANCE, &P::pulseWaitVariance),
    Float(IDC_PARTICLE_LIFE, &P::particleLife),           Float(IDC_PARTICLE_LIFE_VARIANCE, &P::particleLifeVariance),
    Integer(IDC_FRAME_COUNT, &P::frameCount),             Float(IDC_FRAME_LENGTH, &P::frameLength),
};

// The text from its first character that can start a number, at most 255 characters.
std::string_view NumberStart(const std::string& text)
{
    std::string_view s(text.data(), std::min<std::size_t>(text.size(), 255));
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // from_chars takes a minus but no plus sign, so one plus is removed: +5 is read as 5.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return s;
}

} // namespace

std::span<const EmitterField> EmitterEditFields() { return kFields; }

const EmitterField* FindEmitterField(int controlId)
{
    for (const EmitterField& f : kFields)
        if (f.controlId == controlId)
            return &f;
    return nullptr;
}

std::string FormatFloat(float value)
{
    return GeneralText(value);
}

float ParseFloat(const std::string& typed)
{
    // Kept in a named string because the view below points into it.
    const std::string text = TypedNumberText(typed);
    const std::string_view s = NumberStart(text);
    double value = 0.0;
    // Characters after the number are ignored, so 2.5x reads as 2.5.
    if (std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

int ParseInteger(const std::string& text)
{
    const std::string_view s = NumberStart(text);
    int value = 0;
    // Reading stops at the first character that is no digit: 3.7 gives 3. A value too large for
    // int gives 0, not the nearest limit.
    if (std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc())
        return 0;
    return value;
}

std::string EmitterFieldText(const EmitterParams& params, const EmitterField& field)
{
    if (field.number)
        return FormatFloat(params.*field.number);
    return std::to_string(params.*field.integer);
}

void WriteEmitterField(EmitterParams& params, const EmitterField& field, const std::string& text)
{
    if (field.number)
        params.*field.number = ParseFloat(text);
    else
        params.*field.integer = ParseInteger(text);
}
