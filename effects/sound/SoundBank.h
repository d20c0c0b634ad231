#pragma once
#include "effects/PlaybackClock.h"
#include "effects/sound/SampleCache.h"
#include "effects/sound/SoundSource.h"
#include "foundation/Vector3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A sound request, built on the stack by the request functions.
struct SoundParams {
    const char* fileName = nullptr;
    std::uint32_t unused = 0;
    int pan = -1;    // 0..127, -1 for the centre (2D)
    int volume = -1; // percent; 2D: -1 is the master volume, else v x master / 100; 3D: the volume percent
    std::uint8_t loopCount = 1; // 0 loops forever
    std::uint16_t rate = 0;     // 0: the file's own rate
    std::uint16_t minDistance = 0; // 0: 768 (3D)
    std::uint16_t maxDistance = 0; // 0: 1536 (3D)
    std::uint32_t flags = 0;
    Vector3 position{};
    int ownerId = -1;
    float loopStart = 0.0f;   // seconds; 0 or less: the start of the file
    float loopEnd = -1.0f;    // seconds; 0 or less: the end of the file
    float startOffset = 0.0f; // seconds at which a resumed voice continues
    bool is3D = false;
};

// Where the sound update listens from.
struct SoundListener {
    Vector3 position{};
    Vector3 forward{0.0f, 0.0f, 1.0f};
    int ownerId = -1;
};

// Requested sounds with a voice budget and a cache of files held in memory.
class SoundBank {
public:
    // The clock is the bank's time base for loop re-basing.
    SoundBank(int baseBudget, int maximumBudget, const PlaybackClock& clock);
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // The new source's serial id, or -1. A time below 0 is now on the global clock.
    int Play(const SoundParams& request, float time);
    void StopSound(int serialId);
    // Distances of 0 and owner, volume and pan of -1 leave the value.
    void ModifySound(int serialId, int ownerId, std::uint16_t minDistance, std::uint16_t maxDistance, int volume,
        int pan, const Vector3* position);
    void SetLoopCount(int serialId, std::uint8_t loopCount);
    // The voice's position in milliseconds; -1 without a voice or a source.
    int GetPosition(int serialId);
    void SetPosition(int serialId, int milliseconds);
    // Silences the active sources and empties the active list; the sources stay.
    void StopAllVoices();
    void Clear();
    void LoadSample(const char* fileName);

    // Gives voice slots to the nearest sources up to the budget (base +
    // extra, at most the maximum), silences those that lost theirs and
    // deletes finished ones. Returns the base voices left free.
    // Kept voices mark their entries of the voice-slot table taken.
    int AllocateVoices(const SoundListener& listener, float time, int extraVoices, std::span<std::uint8_t> voiceSlots);
    // Volume, pan, rate and effects of the active sources; starts or updates
    // their voices, taking free entries of the voice-slot table.
    void UpdateSources(const SoundListener& listener, float time, bool music, std::span<std::uint8_t> voiceSlots);

    SoundSource* Find(int serialId);
    std::span<const std::unique_ptr<SoundSource>> Sources() const { return sources_; }
    std::span<SoundSource* const> Active() const { return active_; }
    const SampleCache& Cache() const { return cache_; }
    int BaseBudget() const { return baseBudget_; }
    int MaximumBudget() const { return maximumBudget_; }

private:
    // Plays the cached image when the name is cached; false otherwise.
    static bool UseCachedImage(SoundSource& source, const SampleCache::Record* record);
    bool FindSoundFile(SoundSource& source, const SoundParams& request);
    void Remove(SoundSource* source);
    // False for a source that is skipped this frame; sets `finished` for one that is over.
    bool IsCandidate(SoundSource& source, const SoundListener& listener, float time, bool& finished) const;
    void UpdatePlace(SoundSource& source, const SoundListener& listener, const Vector3& forward) const;

    int baseBudget_;
    int maximumBudget_;
    const PlaybackClock& clock_;
    std::vector<std::unique_ptr<SoundSource>> sources_; // in request order
    std::vector<SoundSource*> active_;                  // holding or about to get a voice
    SampleCache cache_;

    struct Candidate {
        SoundSource* source;
        float squaredDistance;
        std::uint32_t serialId;
    };
    std::vector<Candidate> candidates_; // scratch of AllocateVoices, kept to reuse its memory
    std::vector<SoundSource*> nextActive_;
    std::vector<SoundSource*> finished_;
};

// The switch that removes positioned sources without kKeep3D, the global
// occlusion and the swap-stereo switch: off, and nothing sets them.
constexpr bool kRemovePositionedSounds = false;
constexpr float kGlobalOcclusion = 0.0f;
constexpr bool kSwapStereo = false;

// Always false: the rate step asks whether every sound should be held.
bool AlwaysFalse();
// The pan of a lateral value s: 64 - s x 60 to the left (s >= 0), 64 - s x 59 to the right.
int PanFromLateral(float s);
