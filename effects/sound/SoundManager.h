#pragma once
#include "effects/PlaybackClock.h"
#include "effects/sound/SoundBank.h"
#include "effects/sound/SoundConfig.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One of the three music and ambience channels.
struct MusicChannel {
    enum State : int {
        kSteady = 0,
        kFadeToTarget = 1,
        kFadeOutAndKeep = 2,
        kFadeToFraction = 3,
        kFadeOutAndStop = 4,
    };

    std::string name;
    int source = -1; // serial id in the music bank, -1 for none
    int state = kSteady;
    float fadeStart = 0.0f; // on the manager's clock
    float fadeDuration = 0.0f;
    std::uint16_t fromVolume = 0;
    std::int16_t targetVolume = 0;
    std::int16_t currentVolume = 0; // last sent to the source
    std::uint16_t channelVolume = 100;

    bool HasSound() const { return source != -1; }
};

constexpr int kMusicChannels = 3;

// The one entry point for sound effects and music: an effects bank timed on
// the global clock and a music bank timed on the manager's own clock.
class SoundManager {
public:
    // False when the output did not open; requests are then refused.
    bool Start(HWND mainWindow, const SoundConfig& config);
    void Shutdown();
    bool IsStarted() const { return started_; }

    // On the effects bank of that index (only 0 exists): -1 / nothing otherwise or while stopped.
    int Play(int bank, const SoundParams& request, float time);
    void LoadSample(int bank, const char* fileName);
    void ClearBanks(bool alsoMusic);
    void StopEffectVoices();

    // Once per preview frame: music fades, then voices for the nearest
    // sources of each bank and their values.
    void Update(float time, const SoundListener& listener);

    // Music and ambience on the channels of the music bank, timed on the
    // manager's own clock. A null name only fades the current music out.
    void PlayMusic(const char* fileName, float fadeIn, float loopStart, std::uint16_t volume);
    // A second track beside the music, which ducks to `duck` percent.
    void PlayOverlay(const char* fileName, float fade, std::int16_t duck, float loopStart, std::uint16_t volume);
    // Nothing while the channel has no sound.
    void FadeChannel(int channel, int state, float duration, std::int16_t value);
    void FadeOutOtherChannels(float duration);
    void SetMusicVolume(std::uint16_t volume, float duration);
    // A duration of 0 stops at once.
    void StopChannel(int channel, float duration);
    void StopAllMusic(float duration);
    // The first channel other than the current without a sound; when none,
    // with `steal` the first other one, stopped at once; else -1.
    int FindFreeChannel(bool steal);
    void UpdateMusicChannels();

    // The effects bank of that index, null while stopped or for another index.
    SoundBank* EffectsBank(int bank = 0);
    SoundBank* MusicBank() { return musicBank_.get(); }
    PlaybackClock& Clock() { return clock_; }
    const MusicChannel& Channel(int channel) const { return channels_[static_cast<std::size_t>(channel)]; }
    int CurrentChannel() const { return currentChannel_; }
    std::span<const std::uint8_t> VoiceSlots() const { return voiceSlots_; }

private:
    PlaybackClock clock_;
    std::array<MusicChannel, kMusicChannels> channels_;
    int currentChannel_ = 0;
    std::unique_ptr<SoundBank> musicBank_;
    std::unique_ptr<SoundBank> effectsBank_;
    bool started_ = false;
    std::vector<std::uint8_t> voiceSlots_; // 1 = taken this frame
};

SoundManager& GetSoundManager();

// The music volume, a fixed 100 percent that scales every channel's target.
int GetMusicVolume();

bool StartSound(HWND mainWindow);
void ShutdownSound();
// Serial ids, -1 when sound is not started or the request fails.
int PlaySound2D(int bank, const char* fileName, int ownerId, int pan, int volume, std::uint8_t loopCount,
    std::uint16_t rate, std::uint32_t flags);
int PlaySound3D(int bank, const char* fileName, const Vector3& position, int ownerId, std::uint8_t loopCount,
    std::uint16_t minDistance, std::uint16_t maxDistance, std::uint16_t rate, std::uint32_t flags);
void LoadSample(int bank, const char* fileName);
// Caches every "*.wav" file of the folder.
void LoadSoundFolder(int bank, const char* folder);
// Silences the effects bank's active sources.
void StopAllVoices();
// The preview frame's sound step: the listener at the origin looking along +Z.
void UpdateSound();
