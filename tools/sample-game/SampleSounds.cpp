/*
 * Computes three short sounds from formulas, encodes each as a WAV in memory with libsndfile, and
 * writes the finished bytes through AtomicFile. The list pairs each file name with its channel
 * count, length and wave function. An empty byte vector stands for a failed encoding, and the
 * first failure ends the run with the path in the error text.
 */
#include "tools/sample-game/SampleSounds.h"

#include "platform/win32/AtomicFile.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct SampleSound {
    const char* name;
    int channels;
    double seconds;
    // One frame's value per channel at time t, -1 to 1.
    std::function<double(double t, int channel)> wave;
};

// A short thud: a falling tone with a fast decay.
double Step(double t, int)
{
    // The phase is 140t - 200t², so the pitch falls as 140 - 400t: from 140 Hz to 40 Hz at the
    // clip's end of 0.25 s. In a clip longer than 0.35 s it would rise again.
    return 0.8 * std::exp(-t * 30) * std::sin(2 * std::numbers::pi * (140 - 200 * t) * t);
}

// A crackle over a low rumble, periodic in one second so it loops cleanly.
double FireLoop(double t, int)
{
    const double rumble = 0.25 * std::sin(2 * std::numbers::pi * 55 * t);
    // The eighth power turns the 7 Hz sine into 14 narrow bursts a second. All frequencies here
    // are whole numbers, which is what makes the one-second loop meet; a new tone needs one too.
    const double crackle = 0.15 * std::sin(2 * std::numbers::pi * 1300 * t) * std::pow(std::sin(2 * std::numbers::pi * 7 * t), 8);
    return rumble + crackle;
}

// Two slow chords, one per channel.
double Ambient(double t, int channel)
{
    const double base = channel == 0 ? 220.0 : 277.0;
    return 0.2 * std::sin(2 * std::numbers::pi * base * t) * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.5 * t));
}

std::vector<SampleSound> SampleSoundList()
{
    return {{"step.wav", 1, 0.25, Step}, {"fire_loop.wav", 1, 1.0, FireLoop}, {"ambient.wav", 2, 2.0, Ambient}};
}

std::vector<short> Samples(const SampleSound& sound)
{
    // Rounds to the nearest frame: 0.25 s gives 5512.5, stored as 5513.
    const int frames = static_cast<int>(std::lround(sound.seconds * kRate));
    std::vector<short> samples;
    samples.reserve(static_cast<std::size_t>(frames * sound.channels));
    for (int f = 0; f < frames; ++f) {
        // Channels are interleaved within each frame, as libsndfile expects. Nothing clamps the
        // value, so a wave has to stay within -1 to 1.
        for (int c = 0; c < sound.channels; ++c)
            samples.push_back(static_cast<short>(std::lround(32767 * sound.wave(f / double(kRate), c))));
    }
    return samples;
}

// libsndfile writes into memory through these callbacks; the bytes then go
// to the file atomically.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* data) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* data)
{
    MemoryFile& file = *static_cast<MemoryFile*>(data);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : Length(data);
    file.position = base + offset;
    return file.position;
}

// The file is opened for writing only, but the callback table has a place for a reader.
sf_count_t Read(void*, sf_count_t, void*) { return 0; }

sf_count_t Write(const void* from, sf_count_t count, void* data)
{
    MemoryFile& file = *static_cast<MemoryFile*>(data);
    const std::size_t end = static_cast<std::size_t>(file.position + count);
    // Grows the buffer only when the write passes its end, so rewriting the header after a seek
    // back keeps the samples behind it.
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    std::copy_n(static_cast<const std::uint8_t*>(from), count, file.bytes.begin() + file.position);
    file.position += count;
    return count;
}

sf_count_t Tell(void* data) { return static_cast<MemoryFile*>(data)->position; }

std::vector<std::uint8_t> EncodeWav(const SampleSound& sound)
{
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!out)
        return {};
    const std::vector<short> samples = Samples(sound);
    const sf_count_t written = sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing lets libsndfile finish the header through the callbacks, so the bytes are taken only
    // after it.
    sf_close(out);
    if (written != static_cast<sf_count_t>(samples.size()))
        return {};
    return file.bytes;
}

} // namespace

bool WriteSampleSounds(std::string& error)
{
    for (const SampleSound& sound : SampleSoundList()) {
        const std::string path = std::string("Sounds/") + sound.name;
        const std::vector<std::uint8_t> bytes = EncodeWav(sound);
        AtomicFile file;
        if (bytes.empty() || !file.OpenPosix(path) || file.Write(bytes.data(), bytes.size()) != bytes.size() ||
            !file.Commit()) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
