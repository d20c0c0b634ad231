#pragma once

// The sound configuration passed to start-up. The layer's voice table and
// the manager's voice-slot table must match, so voices and effects base
// voices stay equal.
struct SoundConfig {
    int voices = 24;             // effect voices; the layer gets 3 more for the music channels
    int outputRate = 22050;      // 16-bit stereo PCM
    int effectsBaseVoices = 24;  // the effects bank's base budget
    int effectsExtraVoices = 24; // how many more it may borrow
    int masterVolume = 100;      // percent
    int listenerRoom = -1;       // the zone copied into effect sources every frame
};

extern SoundConfig g_soundConfig;

int GetMasterVolume();
