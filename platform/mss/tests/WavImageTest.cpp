/*
 * Spoils valid WAV images in memory and checks that the sample loader refuses them with the right
 * message, then checks two unusual but valid layouts that must play. Both kinds start from
 * MakePcmWav, change bytes at fixed offsets, load the result into a sample handle, start it and
 * compare the frames pulled from the mixer. A refused image must also leave the handle done and
 * the output silent.
 */
#include "platform/mss/tests/MssFixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using Image = std::vector<std::uint8_t>;

// Stores the low byte first, as RIFF does, whatever the host's byte order: 1000 (0x3E8) becomes E8
// 03 00 00. The image must already reach at + 4 bytes, since nothing here grows it.
void PutU32(Image& image, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(Image& image, std::size_t at, std::uint16_t value)
{
    image[at] = static_cast<std::uint8_t>(value);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Offsets in the images MakePcmWav writes.
constexpr std::size_t kFormatTag = 20;
constexpr std::size_t kChannels = 22;
constexpr std::size_t kRate = 24;
constexpr std::size_t kBits = 34;
// The data chunk follows the 12-byte RIFF header, the 8-byte format chunk header and its 16-byte
// body: 12 + 8 + 16 = 36. Its size field comes four bytes later.
constexpr std::size_t kDataTag = 36;
constexpr std::size_t kDataSize = 40;

} // namespace

struct GarbageCase {
    const char* name;
    // Changes a valid image in place, so that the refusal can be put down to this change alone.
    std::function<void(Image&)> spoil;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GarbageCase.
void PrintTo(const GarbageCase& c, std::ostream* os)
{
    *os << c.name;
}

class GarbageWavTest : public MssTest, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageWavTest, IsRefusedWithAMessageAndLeavesTheSampleSilent)
{
    Image image = MakePcmWav({1, 22050, 16}, MakeRamp(50, 1, 100, 1));
    GetParam().spoil(image);
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    EXPECT_EQ(SetSampleFileImage(sample, image), 0);
    EXPECT_EQ(std::string(AIL_last_error()), std::string("sample file refused: ") + GetParam().message);
    // Starting a refused sample must have no effect. Two pulled frames of two channels give the
    // four zeros expected below.
    AIL_start_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
    EXPECT_EQ(Pull(2), std::vector<std::int16_t>(4, 0));
}

// In huge_data, a 32-bit sum of the data offset 44 and 0xFFFFFFF0 would wrap to 28 and seem to lie
// inside the file. The lambda at the end turns case names into test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Images, GarbageWavTest,
    ::testing::Values(GarbageCase{"empty", [](Image& i) { i.clear(); }, "not a RIFF WAVE file"},
        GarbageCase{"not_riff", [](Image& i) { i[0] = 'X'; }, "not a RIFF WAVE file"},
        GarbageCase{"not_wave", [](Image& i) { i[8] = 'A'; }, "not a RIFF WAVE file"},
        GarbageCase{"float_samples", [](Image& i) { PutU16(i, kFormatTag, 3); }, "unsupported format tag 3"},
        GarbageCase{"three_channels", [](Image& i) { PutU16(i, kChannels, 3); }, "unsupported channel count 3"},
        GarbageCase{"no_channels", [](Image& i) { PutU16(i, kChannels, 0); }, "unsupported channel count 0"},
        GarbageCase{"rate_0", [](Image& i) { PutU32(i, kRate, 0); }, "unsupported sample rate 0"},
        GarbageCase{"bits_24", [](Image& i) { PutU16(i, kBits, 24); }, "unsupported PCM layout"},
        GarbageCase{"data_past_the_end", [](Image& i) { PutU32(i, kDataSize, 1000); },
            "the data chunk runs past the end of the file"},
        GarbageCase{"huge_data", [](Image& i) { PutU32(i, kDataSize, 0xFFFFFFF0u); },
            "the data chunk runs past the end of the file"},
        GarbageCase{"truncated", [](Image& i) { i.resize(60); }, "the data chunk runs past the end of the file"},
        GarbageCase{"no_data_chunk", [](Image& i) { std::memcpy(&i[kDataTag], "junk", 4); }, "no data chunk"},
        GarbageCase{"format_chunk_too_short", [](Image& i) { PutU32(i, 16, 8); }, "the format chunk is too short"},
        GarbageCase{"adpcm_bad_block", [](Image& i) {
            // The tag and the 4 bits are right for IMA ADPCM, so the block size of 3 is what must
            // be refused: a mono block starts with a 4-byte header.
            PutU16(i, kFormatTag, 0x11);
            PutU16(i, kBits, 4);
            PutU16(i, 32, 3);
        }, "unsupported IMA ADPCM layout"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MssTest, SampleFileTakesItsExtentFromTheRiffHeader)
{
    // Bytes after the RIFF chunk are not read; a header that is not RIFF is refused.
    Image image = MakePcmWav({1, 22050, 16}, std::vector<std::int16_t>{500, 600});
    image.resize(image.size() + 16, 0xEE);
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    ASSERT_EQ(AIL_set_sample_file(sample, image.data(), 0), 1) << AIL_last_error();
    AIL_start_sample(sample);
    // The third frame must be silent; sound there would mean that the 0xEE bytes were played.
    EXPECT_EQ(Left(Pull(3)), (std::vector<std::int16_t>{500, 600, 0}));

    const char text[] = "plain text, not a sound";
    EXPECT_EQ(AIL_set_sample_file(sample, text, 0), 0);
    EXPECT_EQ(AIL_set_sample_file(sample, nullptr, 0), 0);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
}

TEST_F(MssTest, ChunksBeforeTheFormatAndOddSizedChunksAreSkipped)
{
    Image image = MakePcmWav({1, 22050, 16}, std::vector<std::int16_t>{700, 800});
    // The size field says 3, but a pad byte keeps chunks on even offsets, so the reader must
    // advance 4 bytes past the chunk header to find the format chunk.
    const Image extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    image.insert(image.begin() + 12, extra.begin(), extra.end());
    // The RIFF size leaves out its own 8-byte header. Left at its old value, it would end the file
    // 12 bytes early and cut into the samples.
    PutU32(image, 4, static_cast<std::uint32_t>(image.size() - 8));
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    ASSERT_EQ(SetSampleFileImage(sample, image), 1) << AIL_last_error();
    AIL_start_sample(sample);
    EXPECT_EQ(Left(Pull(2)), (std::vector<std::int16_t>{700, 800}));
}
