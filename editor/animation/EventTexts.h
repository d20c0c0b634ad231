#pragma once
#include <string>

class AnimationClip;
struct ParticleTrackEvent;
struct SoundTrackEvent;

// Numbers as the Animation dialog shows them, in the "C" locale whatever
// locale is set: "%g" and "%d".
std::string FormatEventNumber(float value);
std::string FormatEventNumber(int value);

// The tree's row texts: "[%5.2f] %s - %s" with the clip object's name and the
// system name, "[%5.2f] %s (%s %d,%d,%d)" with the wav name, "3D" or "2D",
// both parameters and the loop count. No length limit.
std::string ParticleRowText(const ParticleTrackEvent& event, const AnimationClip& clip);
std::string SoundRowText(const SoundTrackEvent& event);
