#pragma once
#include "effects/sound/SoundSource.h"
#include "effects/sound/SoundVoice.h"
#include "foundation/Vector3.h"
#include "platform/mss/Mss.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

// The library's start-up configuration.
struct MilesConfig {
    std::uint32_t reserved = 3;
    const WAVEFORMATEX* format = nullptr; // the output format
    int voices = 8;                       // voice slots; 8 when negative
};

// Starts the library and opens the output; false (and the layer stays
// stopped) when the device does not open.
bool StartMiles(HWND mainWindow, std::uint32_t tag, const MilesConfig& config);
// Deletes every voice and shuts the library down.
void ShutdownMiles();
bool IsSoundLayerStarted();

void SetUse3D(bool on);
bool IsUsing3D();
void SetListener(const Vector3& position, const Vector3& forward);
void SetMasterRoom(int room);
HDIGDRIVER GetDigitalDriver();
HPROVIDER GetProvider();
bool IsProviderAvailable();

int GetVoiceCount();
// The voice in a slot, null for none.
SoundVoice* GetVoice(int slot);

// Voices of a source's slot; nothing (positions: -1) while the layer is
// stopped or the slot holds no voice. StartVoice makes the voice the
// source needs: a stream without sample data, else a 2D sample (a 3D one
// while 3D is on).
void StartVoice(SoundSource& source, float now);
void UpdateVoice(SoundSource& source);
void StopSoundVoice(SoundSource& source);
void ReleaseVoice(SoundSource& source);
int GetVoicePosition(SoundSource& source);
void SetVoicePosition(SoundSource& source, int milliseconds);
