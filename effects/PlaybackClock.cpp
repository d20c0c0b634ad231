/*
 * Turns timer milliseconds into seconds from a base offset, or returns a stepped value in
 * fixed-step mode; one shared instance serves GetGlobalTime.
 */
#include "effects/PlaybackClock.h"

#include "platform/win32/Time.h"

PlaybackClock::PlaybackClock()
{
    timeBeginPeriod(1);
    timeEndPeriod(1);
}

void PlaybackClock::Reset(float t)
{
    offset_ = t;
    steppedTime_ = t;
    start_ = timeGetTime();
}

float PlaybackClock::Now() const
{
    if (framesPerSecond_ != 0)
        return steppedTime_;
    const std::uint32_t elapsed = timeGetTime() - start_; // right across the counter's wrap
    return static_cast<float>(elapsed) * scale_ + offset_;
}

float PlaybackClock::Advance()
{
    if (framesPerSecond_ == 0)
        return Now();
    // At 50 frames per second and speed 2 a step is 20 x 0.002 = 0.04 s.
    steppedTime_ += 1000.0f / static_cast<float>(framesPerSecond_) * scale_;
    return steppedTime_;
}

void PlaybackClock::SetFixedStep(int framesPerSecond)
{
    // Re-bases while the old mode still decides Now, so the new mode continues from the same
    // reading.
    Reset(Now());
    framesPerSecond_ = framesPerSecond > 0 ? framesPerSecond : 0;
}

void PlaybackClock::SetSpeed(float speed)
{
    // Now must be read before scale_ changes, or the time already elapsed would count at the new
    // speed.
    offset_ = Now();
    start_ = timeGetTime();
    speed_ = speed;
    scale_ = speed * 0.001f;
}

PlaybackClock& GetGlobalClock()
{
    static PlaybackClock clock;
    return clock;
}

float GetGlobalTime()
{
    return GetGlobalClock().Now();
}

float GetTimeScale()
{
    return 1.0f;
}
