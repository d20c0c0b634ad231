#pragma once
#include <cstdint>

// Seconds that run with the multimedia timer at an adjustable speed. The
// clock re-bases without a jump when its speed or mode changes; in
// fixed-step mode it only moves when advanced.
class PlaybackClock {
public:
    PlaybackClock();

    // The clock reads t from now on.
    void Reset(float t);
    float Now() const;
    // Fixed-step mode: one step further (1 / frames per second x speed); real time: Now.
    float Advance();
    // Frames per second of fixed-step mode; 0 (or below) is real time.
    void SetFixedStep(int framesPerSecond);
    void SetSpeed(float speed);

    float Speed() const { return speed_; }
    int FramesPerSecond() const { return framesPerSecond_; }

private:
    float offset_ = 0.0f;
    float speed_ = 1.0f;
    float scale_ = 0.001f; // seconds per timer millisecond: speed x 0.001
    std::uint32_t start_ = 0;
    int framesPerSecond_ = 0;
    float steppedTime_ = 0.0f;
};

// The preview's clock: animation, particles, procedural stages and sound effects.
PlaybackClock& GetGlobalClock();
float GetGlobalTime();
// The factor of the sound rates: always 1.
float GetTimeScale();
