// Feeds arbitrary bytes to the WAV path of the sound driver: as a sample
// image and as a stream read through a file descriptor, then mixes a little.
#include "platform/mss/Mss.h"
#include "platform/mss/MssOutput.h"
#include "platform/mss/StereoFormat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Called once, for the static driver that all runs share. The real audio device is switched off
// first, so sound is mixed only when PlayAWhile pulls it.
HDIGDRIVER OpenDriver()
{
    MssUseAudioDevice(false);
    AIL_startup();
    const WAVEFORMATEX format = StereoOutputFormat(22050);
    HDIGDRIVER driver = nullptr;
    AIL_waveOutOpen(&driver, nullptr, -1, &format);
    return driver;
}

void PlayAWhile(HDIGDRIVER driver)
{
    // Room for 700 stereo frames of two 16-bit samples, about 32 ms at 22050 Hz.
    std::vector<std::int16_t> frames(2 * 700);
    MssPullFrames(driver, frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static HDIGDRIVER driver = OpenDriver();
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    if (SetSampleFileImage(sample, {data, size})) {
        AIL_set_sample_loop_count(sample, 3);
        // Loop points and rate are derived from the input size, so a given input behaves the same
        // each time. The start can lie past the end: size 50 gives 50 and 25.
        AIL_set_sample_loop_block(sample, static_cast<S32>(size % 97), static_cast<S32>(size / 2));
        // Ranges from 8000 to 47999.
        AIL_set_sample_playback_rate(sample, 8000 + static_cast<S32>(size % 40000));
        AIL_start_sample(sample);
        PlayAWhile(driver);
    }
    AIL_release_sample_handle(sample);

    const int fd = memfd_create("wav", 0);
    // Writing leaves the file offset at the end, hence the seek back to the start. If a step
    // fails, the stream half is skipped and the descriptor, if there is one, is closed.
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    // The literal holds four backslashes, so descriptor 5 with 1200 bytes gives \\\\5,1200.wav.
    const std::string name = "\\\\\\\\" + std::to_string(fd) + "," + std::to_string(size) + ".wav";
    if (HSTREAM stream = AIL_open_stream(driver, name.c_str(), 0)) {
        AIL_set_stream_loop_count(stream, 0);
        AIL_set_stream_ms_position(stream, static_cast<S32>(size % 50));
        AIL_start_stream(stream);
        PlayAWhile(driver);
        AIL_close_stream(stream);
    }
    // Closed only after the stream, which reads through this descriptor.
    close(fd);
    return 0;
}
