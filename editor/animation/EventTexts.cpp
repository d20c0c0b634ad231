/*
 * Builds the tree's row text for one particle or sound event: both start with the bracketed time
 * from RowTime, then add the name and the event's own fields, with numbers formatted by helpers
 * that ignore the set locale.
 */
#include "editor/animation/EventTexts.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/TrackEvents.h"
#include "platform/win32/TextNumbers.h"


namespace {

// "%5.2f": two decimals, right-aligned in five characters.
std::string RowTime(float time)
{
    std::string fixed = FixedText(time, 2);
    // Pads short texts only: 0.5 gives "0.50" and gets one space, while 100 gives "100.00" and
    // stays as it is. Without the test, 5 - size would wrap round as unsigned.
    if (fixed.size() < 5)
        fixed.insert(0, 5 - fixed.size(), ' ');
    return "[" + fixed + "] ";
}

} // namespace

std::string FormatEventNumber(float value)
{
    return GeneralText(value);
}

std::string FormatEventNumber(int value)
{
    return std::to_string(value);
}

std::string ParticleRowText(const ParticleTrackEvent& event, const AnimationClip& clip)
{
    const bool named = event.objectIndex < static_cast<std::uint32_t>(clip.GetObjectCount());
    const char* object = named ? clip.GetObjectName(static_cast<int>(event.objectIndex)) : nullptr;
    return RowTime(event.time) + (object ? object : "") + " - " + event.GetName();
}

std::string SoundRowText(const SoundTrackEvent& event)
{
    return RowTime(event.time) + event.GetName() + " (" + (event.kind == 1 ? "3D " : "2D ") +
           FormatEventNumber(static_cast<int>(event.parameter1)) + "," +
           FormatEventNumber(static_cast<int>(event.parameter2)) + "," +
           FormatEventNumber(static_cast<int>(event.loopCount)) + ")";
}
