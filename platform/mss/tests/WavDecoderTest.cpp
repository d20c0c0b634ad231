/*
 * Compares the IMA ADPCM decoder with libsndfile, sample by sample. ImaImage encodes noise and,
 * for most cases, overwrites the data chunk with chosen bytes to reach states an encoder would
 * seldom produce. Each image is read whole through WavDecoder and then in pieces that start and
 * stop around block borders. A last test cuts the data in the middle of a block and compares
 * DecodeWavImage with the same reference.
 */
#include "platform/mss/WavDecoder.h"
#include "testing/WavWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Image = std::vector<std::uint8_t>;

// What goes into the data chunk of an IMA ADPCM image: the byte at an
// offset into a block, given a random byte.
using BlockBytes = std::function<std::uint8_t(std::size_t offset, int headerBytes, std::uint8_t random)>;

struct ImaDataCase {
    const char* name;
    BlockBytes bytes; // null: the encoder's own data
};

void PrintTo(const ImaDataCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each channel has a 4-byte block header: a 16-bit first sample, the step index and a reserved
// byte. In a stereo block the indices are therefore at offsets 2 and 6.
bool IsStepIndex(std::size_t offset, int headerBytes)
{
    return offset < static_cast<std::size_t>(headerBytes) && offset % 4 == 2;
}

// The codes of every block, with random block headers.
BlockBytes Codes(std::uint8_t code)
{
    return [code](std::size_t offset, int headerBytes, std::uint8_t random) {
        return offset < static_cast<std::size_t>(headerBytes) ? random : code;
    };
}

const ImaDataCase kImaDataCases[] = {
    {"encoded_noise", nullptr},
    {"random_bytes", [](std::size_t, int, std::uint8_t random) { return random; }},
    {"step_indices_past_the_table",
        [](std::size_t offset, int headerBytes, std::uint8_t random) {
            // The IMA step table has 89 entries, 0 to 88. This gives 89 to 255, the values of a
            // byte that lie outside it.
            return IsStepIndex(offset, headerBytes) ? static_cast<std::uint8_t>(89 + random % 167) : random;
        }},
    {"largest_codes_saturate_up", Codes(0x77)},
    {"smallest_codes_saturate_down", Codes(0xFF)},
    {"alternating_codes", Codes(0x8F)},
};

struct Layout {
    int channels;
    int rate; // the encoder's block size grows with the rate
};

// Different rates give different block sizes, so block borders fall in different places.
constexpr Layout kLayouts[] = {{1, 8000}, {2, 8000}, {1, 22050}, {2, 22050}, {1, 44100}, {2, 44100}};

Image ImaImage(const Layout& layout, const ImaDataCase& c, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::int16_t> noise(static_cast<std::size_t>(20000 * layout.channels));
    for (std::int16_t& sample : noise)
        sample = static_cast<std::int16_t>(byte(random) * 200 - 25600);
    Image image = MakeImaAdpcmWav(layout.channels, layout.rate, noise);
    if (!c.bytes)
        return image;
    WavFormat format;
    std::string error;
    // The header is parsed only to find where the data lies and how long a block is; the header
    // itself stays as the encoder wrote it.
    EXPECT_TRUE(ParseWavHeader(ByteRange::Memory(image), format, error)) << error;
    // The remainder by blockAlign turns a data offset into an offset within its block, which lets
    // a case treat headers and codes differently.
    for (std::int64_t i = 0; i < format.dataBytes; ++i)
        image[static_cast<std::size_t>(format.dataOffset + i)] = c.bytes(static_cast<std::size_t>(i % format.blockAlign),
            4 * layout.channels, static_cast<std::uint8_t>(byte(random)));
    return image;
}

} // namespace

class ImaDecodeTest : public ::testing::TestWithParam<ImaDataCase> {};

TEST_P(ImaDecodeTest, EveryReadMatchesLibsndfile)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(std::to_string(layout.channels) + " channels at " + std::to_string(layout.rate));
        const Image image = ImaImage(layout, GetParam(), 5);
        const std::vector<std::int16_t> expected = DecodeWithSndfile(image);
        ASSERT_FALSE(expected.empty());
        std::string error;
        const std::unique_ptr<WavDecoder> decoder = WavDecoder::Open(ByteRange::Memory(image), error);
        ASSERT_NE(decoder, nullptr) << error;
        const int channels = layout.channels;
        const std::int64_t frames = decoder->Frames();
        ASSERT_EQ(frames * channels, static_cast<std::int64_t>(expected.size()));
        const std::int64_t perBlock = decoder->Format().samplesPerBlock;
        // The reads below use offsets of up to two blocks and a length of three, so the image has
        // to hold several blocks.
        ASSERT_GE(frames, 4 * perBlock);

        std::vector<std::int16_t> all(expected.size());
        ASSERT_EQ(decoder->ReadFrames(0, all), frames);
        ASSERT_EQ(all, expected);

        // Reads inside a block, across blocks, back to an earlier block and
        // cut at the end of the data.
        const std::int64_t reads[][2] = {{perBlock - 1, 2}, {0, 1}, {perBlock + 7, 3 * perBlock}, {1, perBlock},
            {frames - 1, 10}, {frames - perBlock - 1, perBlock + 50}, {2 * perBlock - 5, 4096}, {perBlock, perBlock}};
        // The order matters: the second read returns to the first block after the one before it
        // has moved on to the next.
        for (const auto& [first, count] : reads) {
            SCOPED_TRACE("frames from " + std::to_string(first));
            std::vector<std::int16_t> part(static_cast<std::size_t>(count * channels), 12345);
            const std::int64_t got = decoder->ReadFrames(first, part);
            // A read past the end is cut, not refused: ten frames asked for at the last frame
            // yield one.
            ASSERT_EQ(got, std::min(count, frames - first));
            const auto from = expected.begin() + first * channels;
            ASSERT_TRUE(std::equal(from, from + got * channels, part.begin()));
        }
        std::vector<std::int16_t> one(static_cast<std::size_t>(channels));
        // A start at the end of the data or before its beginning yields zero frames.
        EXPECT_EQ(decoder->ReadFrames(frames, one), 0);
        EXPECT_EQ(decoder->ReadFrames(-1, one), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ImaDecodeTest, ::testing::ValuesIn(kImaDataCases),
    [](const auto& info) { return std::string(info.param.name); });

// Half a block is removed from the random-byte image, and both size fields are rewritten to match.
// The decoder must then agree with libsndfile on how many frames the partial block gives as well
// as on their values.
TEST(ImaDecodeTest, DataEndingInsideABlockDecodesAsLibsndfileDoes)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(std::to_string(layout.channels) + " channels at " + std::to_string(layout.rate));
        Image image = ImaImage(layout, kImaDataCases[1], 9);
        WavFormat format;
        std::string error;
        ASSERT_TRUE(ParseWavHeader(ByteRange::Memory(image), format, error)) << error;
        const std::int64_t dataBytes = format.dataBytes - format.blockAlign / 2;
        image.resize(static_cast<std::size_t>(format.dataOffset + dataBytes));
        // WAV sizes are stored low byte first, so byte i takes bits 8 * i and up.
        const auto putU32 = [&image](std::size_t at, std::int64_t value) {
            for (int i = 0; i < 4; ++i)
                image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        // The RIFF size leaves out its own 8-byte chunk header, and the data chunk's size sits in
        // the four bytes just before the data.
        putU32(4, static_cast<std::int64_t>(image.size()) - 8);
        putU32(static_cast<std::size_t>(format.dataOffset - 4), dataBytes);

        const std::vector<std::int16_t> expected = DecodeWithSndfile(image);
        std::vector<std::int16_t> samples;
        ASSERT_TRUE(DecodeWavImage(image, format, samples, error)) << error;
        EXPECT_EQ(samples, expected);
    }
}
