/*
 * Owns the Miles driver and a table of voices that sources address by voiceSlot. StartMiles
 * creates the table with empty slots; StartVoice fills a slot on first use and replaces the voice
 * when a source needs another kind. Update, stop and position calls go through SlotVoice and do
 * nothing for a bad or empty slot, or before start-up. The functions share one static SoundLayer.
 */
#include "effects/sound/SoundLayer.h"

#include "effects/sound/SoundManager.h"

#include <memory>
#include <vector>

namespace {

struct SoundLayer {
    bool started = false;
    HDIGDRIVER driver = nullptr;
    std::vector<std::unique_ptr<SoundVoice>> voices;
    std::uint32_t tag = 0;
    HPROVIDER provider = 0;
    bool providerAvailable = false;
    H3DPOBJECT listener = nullptr;
    bool use3D = false;
};

SoundLayer& Layer()
{
    static SoundLayer layer;
    return layer;
}

// The voice of the source's slot while the layer is started.
SoundVoice* SlotVoice(const SoundSource& source)
{
    return Layer().started ? GetVoice(source.voiceSlot) : nullptr;
}

std::unique_ptr<SoundVoice> MakeVoice(int kind)
{
    switch (kind) {
    case kVoiceStream:
        return std::make_unique<StreamVoice>();
    case kVoiceSample3D:
        return std::make_unique<Sample3DVoice>();
    default:
        return std::make_unique<SampleVoice>();
    }
}

// No sample data means the file is streamed by name. Without 3D in use, a positioned source plays
// as a plain sample, with the volume and pan that UpdatePlace computed.
int VoiceKindFor(const SoundSource& source)
{
    if (source.sampleData.empty())
        return kVoiceStream;
    return source.is3D && Layer().use3D ? kVoiceSample3D : kVoiceSample;
}

} // namespace

bool StartMiles(HWND, std::uint32_t tag, const MilesConfig& config)
{
    SoundLayer& layer = Layer();
    // Old voices go first, while the driver their handles came from still exists.
    layer.voices.clear();
    layer.started = false;
    AIL_set_redist_directory("redist");
    AIL_startup(); // the library shuts itself down at process exit
    // A negative count selects 8 voices. The mixer gets two channels more than there are voices,
    // and this must be set before the driver opens.
    const int voices = config.voices < 0 ? 8 : config.voices;
    AIL_set_preference(DIG_MIXER_CHANNELS, voices + 2);
    // On failure the layer stays unstarted with an empty table, so later voice calls do nothing.
    if (AIL_waveOutOpen(&layer.driver, nullptr, -1, config.format) != 0)
        return false;
    layer.voices.resize(static_cast<std::size_t>(voices));
    layer.tag = tag;
    // While this is false, SetUse3D returns at once and Sample3DVoice::Start plays nothing.
    layer.providerAvailable = false;
    layer.started = true;
    return true;
}

void ShutdownMiles()
{
    SoundLayer& layer = Layer();
    // Voice destructors call into Miles, so they have to run before the library shuts down.
    layer.voices.clear();
    AIL_shutdown();
    layer.started = false;
    layer.driver = nullptr;
}

bool IsSoundLayerStarted()
{
    return Layer().started;
}

void SetUse3D(bool on)
{
    SoundLayer& layer = Layer();
    if (!layer.providerAvailable)
        return;
    if (on) {
        layer.use3D = true;
        AIL_open_3D_provider(layer.provider);
        AIL_set_3D_rolloff_factor(layer.provider, 0.1f);
        // The listener is opened once and reused until 3D is switched off.
        if (!layer.listener)
            layer.listener = AIL_open_3D_listener(layer.provider);
        return;
    }
    StopAllVoices();
    AIL_close_3D_provider(layer.provider);
    AIL_close_3D_listener(layer.listener);
    layer.listener = nullptr;
    layer.use3D = false;
}

bool IsUsing3D()
{
    return Layer().use3D;
}

void SetListener(const Vector3& position, const Vector3& forward)
{
    H3DPOBJECT listener = Layer().listener;
    AIL_set_3D_position(listener, position.x, position.y, position.z);
    // Zero velocity keeps Doppler shift out; the up vector below is fixed to +y, so a tilted head
    // has no effect.
    AIL_set_3D_velocity_vector(listener, 0.0f, 0.0f, 0.0f);
    AIL_set_3D_orientation(listener, forward.x, forward.y, forward.z, 0.0f, 1.0f, 0.0f);
}

void SetMasterRoom(int room)
{
    // The value -1, which is also the default listenerRoom, is sent as room type 0.
    AIL_set_digital_master_room_type(Layer().driver, room == -1 ? 0 : room);
}

HDIGDRIVER GetDigitalDriver()
{
    return Layer().driver;
}

HPROVIDER GetProvider()
{
    return Layer().provider;
}

bool IsProviderAvailable()
{
    return Layer().providerAvailable;
}

int GetVoiceCount()
{
    return static_cast<int>(Layer().voices.size());
}

SoundVoice* GetVoice(int slot)
{
    // Null therefore means either a slot outside the table or one with no voice yet.
    if (slot < 0 || slot >= GetVoiceCount())
        return nullptr;
    return Layer().voices[static_cast<std::size_t>(slot)].get();
}

void StartVoice(SoundSource& source, float now)
{
    if (!Layer().started || source.voiceSlot < 0 || source.voiceSlot >= GetVoiceCount())
        return;
    std::unique_ptr<SoundVoice>& voice = Layer().voices[static_cast<std::size_t>(source.voiceSlot)];
    const int kind = VoiceKindFor(source);
    // A voice of the wrong kind gives its handle back before it is replaced; one of the right kind
    // is reused along with its handle.
    if (voice && voice->Kind() != kind) {
        voice->Release();
        voice.reset();
    }
    if (!voice)
        voice = MakeVoice(kind);
    voice->Start(source, now);
}

void UpdateVoice(SoundSource& source)
{
    if (SoundVoice* voice = SlotVoice(source))
        voice->Update(source);
}

// The voice stays in its slot, ready for the next sound; ReleaseVoice is the call that destroys
// it.
void StopSoundVoice(SoundSource& source)
{
    if (SoundVoice* voice = SlotVoice(source))
        voice->Stop();
}

void ReleaseVoice(SoundSource& source)
{
    if (SoundVoice* voice = SlotVoice(source)) {
        voice->Release();
        // The index is valid here because SlotVoice has already checked it.
        Layer().voices[static_cast<std::size_t>(source.voiceSlot)].reset();
    }
}

int GetVoicePosition(SoundSource& source)
{
    SoundVoice* voice = SlotVoice(source);
    return voice ? voice->GetPosition() : -1;
}

void SetVoicePosition(SoundSource& source, int milliseconds)
{
    if (SoundVoice* voice = SlotVoice(source))
        voice->SetPosition(milliseconds);
}
