#pragma once
#include "effects/sound/SoundSource.h"
#include "foundation/FileStream.h"
#include "platform/mss/Mss.h"

#include <memory>

enum SoundVoiceKind : int {
    kVoiceSample = 0,
    kVoiceStream = 1,
    kVoiceSample3D = 2,
};

// One voice slot's library object. A voice turns a source's fields into
// library calls only where the source marks them as changed.
class SoundVoice {
public:
    explicit SoundVoice(int kind) : kind_(kind) {}
    virtual ~SoundVoice() = default;
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    int Kind() const { return kind_; }
    virtual void Start(SoundSource& source, float now) = 0;
    virtual void Update(SoundSource& source) = 0;
    virtual void Release() = 0;
    virtual void Stop() = 0;
    // Milliseconds on the file's time line; -1 while nothing is loaded.
    virtual int GetPosition() = 0;
    virtual void SetPosition(int milliseconds) = 0;

private:
    int kind_;
};

// A 2D sample played from the cached file image.
class SampleVoice : public SoundVoice {
public:
    SampleVoice() : SoundVoice(kVoiceSample) {}
    ~SampleVoice() override;
    void Start(SoundSource& source, float now) override;
    void Update(SoundSource& source) override;
    void Release() override;
    void Stop() override;
    int GetPosition() override;
    void SetPosition(int milliseconds) override;

private:
    HSAMPLE handle_ = nullptr; // allocated on the first start, kept across starts
    bool loaded_ = false;      // the image was accepted: the handle may be driven
};

// A stream read from the source's file through its raw handle.
class StreamVoice : public SoundVoice {
public:
    StreamVoice() : SoundVoice(kVoiceStream) {}
    ~StreamVoice() override;
    void Start(SoundSource& source, float now) override;
    void Update(SoundSource& source) override;
    void Release() override;
    void Stop() override;
    int GetPosition() override;
    void SetPosition(int milliseconds) override;

private:
    HSTREAM stream_ = nullptr;
    std::unique_ptr<FileStream> file_; // owns the handle the stream reads, while it plays
};

// A sample of the 3D provider; inactive while no provider is open.
class Sample3DVoice : public SoundVoice {
public:
    Sample3DVoice() : SoundVoice(kVoiceSample3D) {}
    ~Sample3DVoice() override;
    void Start(SoundSource& source, float now) override;
    void Update(SoundSource& source) override;
    void Release() override;
    void Stop() override;
    int GetPosition() override { return 0; }
    void SetPosition(int) override {}

private:
    H3DSAMPLE handle_ = nullptr;
};

// Reverb levels and the low-pass cut-off of a source from its occlusion and zone.
struct VoiceEffects {
    float dryLevel = 1.0f;
    float wetLevel = 0.0f;
    float cutOff = 1.0f;
};
VoiceEffects ComputeVoiceEffects(const SoundSource& source);

// Where a finite sound that gets a voice again continues: its start offset
// plus the time since its start, reduced into the current pass.
struct ResumePoint {
    bool positioned = false;
    bool finished = false; // every pass is over: nothing plays
    int milliseconds = 0;
    int loopCount = 0;     // passes left, the current one included
};
ResumePoint FindResumePoint(const SoundSource& source, float now);

// The library's volume and pan of a source: volume / 127 x 0.7 and pan / 127.
float MilesVolume(const SoundSource& source);
float MilesPan(const SoundSource& source);
