/*
 * Numbers sources from a global counter and converts their loop starts to seconds.
 */
#include "effects/sound/SoundSource.h"

#include "effects/sound/SoundFileInfo.h"

namespace {
std::uint32_t g_nextSerial = 0;
}

SoundSource::SoundSource() : serialId(g_nextSerial++) {}

float SoundSource::LoopStartSeconds() const
{
    if (loopStart <= 0 || baseRate == 0)
        return 0.0f;
    // With 4 bytes per frame at 44100 Hz, byte 88200 gives 0.5.
    return static_cast<float>(loopStart / BytesPerSampleFrame(format)) / static_cast<float>(baseRate);
}

std::uint32_t PeekNextSoundSerial()
{
    return g_nextSerial;
}
