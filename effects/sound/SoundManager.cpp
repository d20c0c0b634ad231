/*
 * Runs an effects bank and a music bank over the voice slots of one Miles layer. Start opens the
 * layer and builds both banks, Update moves the fades on and hands out voices once per frame, and
 * Shutdown brings the manager back to its idle state. The free functions at the end act on one
 * shared manager and stamp effect requests with the global time.
 */
#include "effects/sound/SoundManager.h"

#include "effects/sound/ReverbZones.h"
#include "effects/sound/SoundLayer.h"
#include "foundation/FileFinder.h"
#include "platform/mss/StereoFormat.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kMusicVoices = 3;

} // namespace

bool SoundManager::Start(HWND mainWindow, const SoundConfig& config)
{
    const WAVEFORMATEX format = StereoOutputFormat(config.outputRate);
    // Music voices come on top of the configured count, so 16 configured voices ask for 19. The
    // banks below are built even when the device does not open, which is why later calls test
    // started_.
    started_ = StartMiles(mainWindow, 0, {3, &format, config.voices + kMusicVoices});
    effectsBank_ = std::make_unique<SoundBank>(
        config.effectsBaseVoices, config.effectsBaseVoices + config.effectsExtraVoices, GetGlobalClock());
    musicBank_ = std::make_unique<SoundBank>(kMusicVoices, kMusicVoices, clock_);
    voiceSlots_.assign(static_cast<std::size_t>(config.effectsBaseVoices + kMusicVoices), 0);
    clock_.Reset(0.0f);
    return started_;
}

void SoundManager::Shutdown()
{
    // The layer deletes its voices first, while the sources in the banks still exist.
    ShutdownMiles();
    voiceSlots_.clear();
    effectsBank_.reset();
    musicBank_.reset();
    channels_ = {}; // idle, as after construction
    currentChannel_ = 0;
    started_ = false;
}

SoundBank* SoundManager::EffectsBank(int bank)
{
    return started_ && bank == 0 ? effectsBank_.get() : nullptr;
}

int SoundManager::Play(int bank, const SoundParams& request, float time)
{
    SoundBank* effects = EffectsBank(bank);
    return effects ? effects->Play(request, time) : -1;
}

void SoundManager::LoadSample(int bank, const char* fileName)
{
    if (SoundBank* effects = EffectsBank(bank))
        effects->LoadSample(fileName);
}

void SoundManager::ClearBanks(bool alsoMusic)
{
    // Tests the pointer and not started_, so a bank is also emptied after a start that failed.
    if (effectsBank_)
        effectsBank_->Clear();
    if (alsoMusic && musicBank_)
        musicBank_->Clear();
}

void SoundManager::StopEffectVoices()
{
    if (effectsBank_)
        effectsBank_->StopAllVoices();
}

void SoundManager::Update(float time, const SoundListener& listener)
{
    if (!started_)
        return;
    // Read once, so that allocation and update of the music bank work with the same moment.
    const float musicTime = clock_.Now();
    std::fill(voiceSlots_.begin(), voiceSlots_.end(), std::uint8_t{0});
    UpdateMusicChannels();
    // Both banks claim slots before either updates its sources, so both updates see the finished
    // slot flags. Effects choose first.
    effectsBank_->AllocateVoices(listener, time, 0, voiceSlots_);
    musicBank_->AllocateVoices(listener, musicTime, 0, voiceSlots_);
    effectsBank_->UpdateSources(listener, time, false, voiceSlots_);
    musicBank_->UpdateSources(listener, musicTime, true, voiceSlots_);
}

SoundManager& GetSoundManager()
{
    static SoundManager manager;
    return manager;
}

bool StartSound(HWND mainWindow)
{
    return GetSoundManager().Start(mainWindow, g_soundConfig);
}

void ShutdownSound()
{
    GetSoundManager().Shutdown();
    // The reverb zones live outside the manager and would otherwise outlast the shutdown.
    ClearReverbZones();
}

int PlaySound2D(int bank, const char* fileName, int ownerId, int pan, int volume, std::uint8_t loopCount,
    std::uint16_t rate, std::uint32_t flags)
{
    SoundParams request;
    request.fileName = fileName;
    request.pan = pan;
    request.volume = volume;
    request.loopCount = loopCount;
    request.rate = rate;
    request.flags = flags;
    request.ownerId = ownerId;
    return GetSoundManager().Play(bank, request, GetGlobalTime());
}

int PlaySound3D(int bank, const char* fileName, const Vector3& position, int ownerId, std::uint8_t loopCount,
    std::uint16_t minDistance, std::uint16_t maxDistance, std::uint16_t rate, std::uint32_t flags)
{
    SoundParams request;
    request.fileName = fileName;
    request.volume = 100;
    request.loopCount = loopCount;
    request.rate = rate;
    request.minDistance = minDistance;
    request.maxDistance = maxDistance;
    request.flags = flags;
    request.position = position;
    request.ownerId = ownerId;
    request.is3D = true;
    return GetSoundManager().Play(bank, request, GetGlobalTime());
}

void LoadSample(int bank, const char* fileName)
{
    GetSoundManager().LoadSample(bank, fileName);
}

void LoadSoundFolder(int bank, const char* folder)
{
    FileFinder finder(folder, "*.wav", kFindFiles, true);
    while (const char* name = finder.FindNext()) {
        // The finder's names are joined to the folder to give the path that LoadSample takes.
        const std::string path = std::string(folder) + "\\" + name;
        LoadSample(bank, path.c_str());
    }
}

void UpdateSound()
{
    GetSoundManager().Update(GetGlobalTime(), SoundListener{});
}

void StopAllVoices()
{
    GetSoundManager().StopEffectVoices();
}
