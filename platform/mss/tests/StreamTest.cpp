/*
 * Tests streams opened by a name that carries a file descriptor and a byte count instead of a
 * path. RawHandleFile writes a WAV image between unrelated bytes, leaves the descriptor at the
 * image's first byte and builds the matching name. The tests then check playback, loops, pausing,
 * seeking and the reported format, and that malformed names are refused.
 */
#include "platform/mss/tests/MssFixture.h"
#include "testing/TempDir.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// A nonzero start makes a stream that reads from the beginning of the file fail, since it would
// meet filler instead of the image.
constexpr std::int64_t kLeadingBytes = 37;

// A file with the WAV image between unrelated bytes, opened and positioned
// at the image, as a raw-handle file stream hands it over.
class RawHandleFile {
public:
    // The descriptor belongs to this object and is closed with it, so a stream made from its name
    // should be used only while the object lives.
    explicit RawHandleFile(const std::vector<std::uint8_t>& image, const char* path = "music.bin")
        : size_(static_cast<std::int64_t>(image.size()))
    {
        std::string bytes(kLeadingBytes, 'x');
        bytes.append(image.begin(), image.end());
        bytes.append(11, 'y');
        WriteFileBytes(path, bytes);
        fd_ = open(path, O_RDONLY);
        lseek(fd_, kLeadingBytes, SEEK_SET);
    }
    ~RawHandleFile() { close(fd_); }

    int Fd() const { return fd_; }
    // The name is four backslashes, the descriptor, a comma, the size and the suffix. A negative
    // size stands for the image's real one; other values let a test claim a wrong size.
    std::string Name(std::int64_t size = -1) const
    {
        return "\\\\\\\\" + std::to_string(fd_) + "," + std::to_string(size < 0 ? size_ : size) + ".wav";
    }

private:
    std::int64_t size_;
    int fd_ = -1;
};

} // namespace

class StreamTest : public MssTest {
protected:
    TempDir folder;
};

TEST_F(StreamTest, PlaysTheDataAtTheHandlesOffsetAcrossDecodeWindowsAndLoops)
{
    // The ramp climbs from -15000 to 14994 without repeating a value, so a skipped or repeated
    // frame would show.
    const std::vector<std::int16_t> ramp = MakeRamp(5000, 1, -15000, 6);
    RawHandleFile file(MakePcmWav({1, 22050, 16}, ramp));
    HSTREAM stream = AIL_open_stream(driver, file.Name().c_str(), 0);
    ASSERT_NE(stream, nullptr) << AIL_last_error();
    S32 rate = 0, type = -1, length = 0, total = 0;
    AIL_stream_info(stream, &rate, &type, &length, nullptr);
    AIL_stream_ms_position(stream, &total, nullptr);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(type, DIG_F_MONO_16);
    EXPECT_EQ(length, 10000);
    EXPECT_EQ(total, 5000 * 1000 / 22050);

    AIL_set_stream_loop_count(stream, 2);
    // Byte 2000 is frame 1000, so the two passes take 5000 and 4000 frames, exactly the 9000
    // pulled below.
    AIL_set_stream_loop_block(stream, 2000, -1);
    AIL_start_stream(stream);
    const std::vector<std::int16_t> heard = Left(Pull(9000));
    EXPECT_EQ(AIL_stream_status(stream), SMP_DONE);
    std::vector<std::int16_t> expected = ramp;
    expected.insert(expected.end(), ramp.begin() + 1000, ramp.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(lseek(file.Fd(), 0, SEEK_CUR), kLeadingBytes) << "the caller's handle is not moved";
    AIL_close_stream(stream);
    EXPECT_EQ(AIL_stream_status(stream), SMP_FREE);
}

// Values equal frame numbers here, so 100 ms is 2205 and 900 ms is 19845. The second seek is made
// while the stream plays, and it must be reported at once and heard in the next frame.
TEST_F(StreamTest, PauseKeepsThePositionAndMillisecondsSeek)
{
    RawHandleFile file(MakePcmWav({1, 22050, 16}, MakeRamp(22050, 1, 0, 1)));
    HSTREAM stream = AIL_open_stream(driver, file.Name().c_str(), 0);
    ASSERT_NE(stream, nullptr) << AIL_last_error();
    AIL_set_stream_ms_position(stream, 100);
    AIL_start_stream(stream);
    EXPECT_EQ(Left(Pull(2)), (std::vector<std::int16_t>{2205, 2206}));
    AIL_pause_stream(stream, 1);
    EXPECT_EQ(AIL_stream_status(stream), SMP_STOPPED);
    EXPECT_EQ(Pull(2), std::vector<std::int16_t>(4, 0));
    AIL_pause_stream(stream, 0);
    EXPECT_EQ(Left(Pull(1)), std::vector<std::int16_t>{2207});
    S32 current = 0;
    AIL_set_stream_ms_position(stream, 900);
    AIL_stream_ms_position(stream, nullptr, &current);
    EXPECT_EQ(current, 900);
    EXPECT_EQ(Left(Pull(1)), std::vector<std::int16_t>{19845});
}

// The reported type tells sample width, channel count and ADPCM apart. The rate is the file's own,
// not the driver's 22050.
TEST_F(StreamTest, InfoReportsTheMilesFormatOfEachKindOfFile)
{
    const std::vector<std::int16_t> mono = MakeRamp(2000, 1, 0, 4);
    const std::vector<std::int16_t> stereo = MakeRamp(2000, 2, 0, 4);
    struct Case {
        std::vector<std::uint8_t> image;
        S32 rate;
        S32 type;
    } cases[] = {
        {MakePcmWav({1, 11025, 8}, mono), 11025, DIG_F_MONO_8},
        {MakePcmWav({1, 22050, 16}, mono), 22050, DIG_F_MONO_16},
        {MakePcmWav({2, 44100, 8}, stereo), 44100, DIG_F_STEREO_8},
        {MakePcmWav({2, 22050, 16}, stereo), 22050, DIG_F_STEREO_16},
        {MakeImaAdpcmWav(1, 22050, mono), 22050, DIG_F_ADPCM_MONO_16},
        {MakeImaAdpcmWav(2, 16000, stereo), 16000, DIG_F_ADPCM_STEREO_16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RawHandleFile file(c.image);
        HSTREAM stream = AIL_open_stream(driver, file.Name().c_str(), 0);
        ASSERT_NE(stream, nullptr) << AIL_last_error();
        S32 rate = 0, type = -1;
        AIL_stream_info(stream, &rate, &type, nullptr, nullptr);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(type, c.type);
        AIL_close_stream(stream);
    }
}

// The 100 frames take 200 bytes, and a plain 44-byte header makes 244, the size written in the bad
// names so that only one part of each is wrong. In turn they lack the handle form, have too few
// backslashes, omit the size, give a descriptor that is not a number, negative or not open, claim
// more bytes than the file holds, or point at data that is not WAV.
TEST_F(StreamTest, NamesThatAreNotAnOpenRegionOfAWavFileAreRefused)
{
    RawHandleFile wav(MakePcmWav({1, 22050, 16}, MakeRamp(100, 1, 0, 1)));
    RawHandleFile text(std::vector<std::uint8_t>(64, 'z'), "text.bin");
    const std::string fd = std::to_string(wav.Fd());
    const std::string names[] = {
        "Sounds\\step.wav",
        "\\\\" + fd + ",244.wav",
        "\\\\\\\\" + fd + ".wav",
        "\\\\\\\\x,244.wav",
        "\\\\\\\\-1,244.wav",
        "\\\\\\\\999,244.wav",
        wav.Name(1000),
        text.Name(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AIL_open_stream(driver, name.c_str(), 0), nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(std::string(AIL_last_error()).rfind("stream refused: ", 0), 0u) << AIL_last_error();
    }
    EXPECT_EQ(AIL_open_stream(driver, nullptr, 0), nullptr);
    EXPECT_NE(AIL_open_stream(driver, wav.Name().c_str(), 0), nullptr) << "the valid name still opens";
}
