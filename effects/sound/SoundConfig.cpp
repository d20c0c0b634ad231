/*
 * Holds the shared sound settings and returns the master volume.
 */
#include "effects/sound/SoundConfig.h"

SoundConfig g_soundConfig;

int GetMasterVolume()
{
    return g_soundConfig.masterVolume;
}
