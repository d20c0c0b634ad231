/*
 * Checks FileStream on plain disk files: reading lines, seeking, writing and raw descriptors.
 * ReadLines opens a file and collects lines until ReadLine returns -1, which lets the tests
 * compare whole files under different trim modes and limits. Written data stays apart from the
 * target until Commit, so the write tests read the target before and after it. Each test works
 * with relative paths inside its own TempDir.
 */
#include "foundation/FileStream.h"

#include "testing/TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kThreeLines[] = "  #Basic\r\n\tKEY = 1;\r\nlast";

std::vector<std::string> ReadLines(const char* path, int trimMode, int maxLength = 0, std::size_t capacity = 256)
{
    FileStream in(path, kFileRead);
    EXPECT_TRUE(in.IsOpen());
    // Filled with a visible character, so that a piece returned without its NUL shows up in the
    // strlen check below.
    std::vector<char> buffer(capacity, '#');
    std::vector<std::string> lines;
    for (int length; (length = in.ReadLine(std::span(buffer.data(), capacity), trimMode, maxLength)) >= 0;) {
        EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer.data()));
        lines.emplace_back(buffer.data(), length);
    }
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(FileStreamReadLine, TrimModes)
{
    TempDir dir;
    WriteFileBytes("script.txt", kThreeLines);
    // Mode 1 trims both ends, mode 0 just the end of the line, and mode 2 keeps the line feed and
    // everything else.
    EXPECT_EQ(ReadLines("script.txt", 1), (Lines{"#Basic", "KEY = 1;", "last"}));
    EXPECT_EQ(ReadLines("script.txt", 0), (Lines{"  #Basic", "\tKEY = 1;", "last"}));
    EXPECT_EQ(ReadLines("script.txt", 2), (Lines{"  #Basic\r\n", "\tKEY = 1;\r\n", "last"}));
}

TEST(FileStreamReadLine, EmptyFileAndBlankLines)
{
    TempDir dir;
    WriteFileBytes("empty.txt", "");
    WriteFileBytes("blank.txt", "\n \t\n\nx");
    // An empty file has no lines at all, whereas a blank line is a line of length 0. Callers must
    // therefore stop at -1 and not at 0.
    EXPECT_EQ(ReadLines("empty.txt", 0), Lines{});
    EXPECT_EQ(ReadLines("blank.txt", 1), (Lines{"", "", "", "x"}));
}

TEST(FileStreamReadLine, LongLinesComeBackInPieces)
{
    TempDir dir;
    WriteFileBytes("long.txt", "abcdefgh\nxy\nabc\nlast-line-long");
    WriteFileBytes("blanks.txt", "ab \tcdef\n");
    struct Case {
        const char* file;
        int trimMode;
        int maxLength;
        std::size_t capacity;
        Lines lines;
    };
    // With a limit of 3, "abcdefgh" and its line feed come back as "abc", "def" and "gh" with the
    // line feed. A capacity of 1 has room for the NUL alone; each call then uses up a whole line,
    // which gives four empty strings for four lines and lets the loop end.
    const Case cases[] = {
        // By the maximum length; a line feed after a full piece is a line of its own.
        {"long.txt", 2, 3, 256, {"abc", "def", "gh\n", "xy\n", "abc", "\n", "las", "t-l", "ine", "-lo", "ng"}},
        // By the caller's capacity alone, the NUL included: never written past.
        {"long.txt", 0, 0, 4, {"abc", "def", "gh", "xy", "abc", "", "las", "t-l", "ine", "-lo", "ng"}},
        {"long.txt", 0, 100, 4, {"abc", "def", "gh", "xy", "abc", "", "las", "t-l", "ine", "-lo", "ng"}},
        {"long.txt", 0, 0, 1, {"", "", "", ""}},
        // Each piece is trimmed like a line.
        {"blanks.txt", 1, 3, 256, {"ab", "cde", "f"}},
        {"blanks.txt", 0, 3, 256, {"ab", "\tcd", "ef"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLines(c.file, c.trimMode, c.maxLength, c.capacity), c.lines)
            << c.file << " trim " << c.trimMode << " max " << c.maxLength << " capacity " << c.capacity;
}

TEST(FileStreamReadLine, TellsWhetherALineWasCut)
{
    TempDir dir;
    WriteFileBytes("cut.txt", "abcd\nx\nab");
    FileStream in("cut.txt", kFileRead);
    char buffer[8];
    struct Piece {
        const char* text;
        bool cut;
    };
    // "cd" counts as cut because the line feed after it has not been read yet; the empty piece
    // that follows ends that line. The last "ab" also fills the limit, but the file ends there, so
    // nothing was cut.
    for (Piece p : {Piece{"ab", true}, Piece{"cd", true}, Piece{"", false}, Piece{"x", false}, Piece{"ab", false}}) {
        EXPECT_EQ(in.ReadLine(buffer, 0, 2), static_cast<int>(std::strlen(p.text)));
        EXPECT_STREQ(buffer, p.text);
        EXPECT_EQ(in.LineWasCut(), p.cut) << p.text;
    }
    EXPECT_EQ(in.ReadLine(buffer, 0, 2), -1);
}

TEST(FileStreamReadLine, LinesCrossTheBufferRefill)
{
    TempDir dir;
    std::string text;
    Lines expected;
    // The lengths go 0, 37, 74 and so on, wrapping at 1500, so the line ends fall at many
    // different places in the buffer over more than three refills.
    for (int i = 0; text.size() < 3 * kLineBufferSize; ++i) {
        std::string line(static_cast<std::size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26));
        expected.push_back(line + "\n");
        text += expected.back();
    }
    // Longer than the buffer and without a line feed, so a single line has to be put together from
    // several refills.
    std::string huge(kLineBufferSize + 100, 'h');
    expected.push_back(huge);
    text += huge;
    WriteFileBytes("big.txt", text);
    // Mode 2 makes the comparison exact to the byte, and the doubled capacity leaves room for the
    // huge line.
    EXPECT_EQ(ReadLines("big.txt", 2, 0, kLineBufferSize * 2), expected);
}

TEST(FileStream, ReadsSeeksAndRefusesWhatTheModeForbids)
{
    TempDir dir;
    fs::create_directories("Data/Sub");
    WriteFileBytes("Data/Sub/File.BIN", "0123456789");
    FileStream in(".\\data\\sub\\file.bin", kFileRead);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(in.GetSize(), 10u);
    char buffer[16] = {};
    // The second argument is the origin: 0 is the start, 1 the current position and 2 the end, so
    // -3 from the end of 10 bytes is 7. Origin 3 is refused below and leaves the position at 5.
    EXPECT_EQ(in.Seek(-3, 2), 7);
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(in.Seek(2, 0), 2);
    EXPECT_EQ(in.Seek(3, 1), 5);
    EXPECT_EQ(in.Seek(0, 3), -1);
    EXPECT_EQ(in.Seek(0, 1), 5);
    EXPECT_EQ(in.Write("x", 1), 0u);
    // A descriptor is handed out for raw streams, not for this mode, and there is nothing to
    // commit when reading.
    EXPECT_EQ(in.GetHandle(), -1);
    EXPECT_FALSE(in.Commit());
    in.Close();
    // Closing twice is allowed, and a closed stream answers with zeros.
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.Read(buffer, 1), 0u);
    EXPECT_EQ(in.GetSize(), 0u);

    EXPECT_FALSE(FileStream("missing.bin", kFileRead).IsOpen());
    EXPECT_FALSE(FileStream("Data", kFileRead).IsOpen());
    EXPECT_FALSE(FileStream(nullptr, kFileRead).IsOpen());
    EXPECT_FALSE(FileStream("Data/Sub/File.BIN", 3).IsOpen());
}

TEST(FileStream, WriteIsAtomicAndNeedsCommit)
{
    TempDir dir;
    WriteFileBytes("out.chunk", "old");
    {
        FileStream out("OUT.CHUNK", kFileWrite);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_EQ(out.Write("new data", 8), 8u);
        EXPECT_EQ(out.GetSize(), 8u);
        EXPECT_EQ(out.Seek(0, 0), 0);
        char c;
        EXPECT_EQ(out.Read(&c, 1), 0u);
        // The target still has its old content while the new data is being written.
        EXPECT_EQ(ReadFileBytes("out.chunk"), "old");
    }
    // The stream went out of scope without Commit, so what it wrote is dropped.
    EXPECT_EQ(ReadFileBytes("out.chunk"), "old");

    FileStream out("out.chunk", kFileWrite);
    ASSERT_TRUE(out.IsOpen());
    out.Write("new data", 8);
    EXPECT_TRUE(out.Commit());
    // Commit also closes the stream, which is why the write after it returns 0.
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.Write("x", 1), 0u);
    EXPECT_EQ(ReadFileBytes("out.chunk"), "new data");
}

TEST(FileStream, ReadOnlyFilesAreNotWritten)
{
    TempDir dir;
    WriteFileBytes("locked.tga", "old");
    // Root passes the permission check of the system, so a plain attempt to open the file would
    // not be refused there.
    chmod("locked.tga", 0444); // also refused for root
    EXPECT_FALSE(FileStream("locked.tga", kFileWrite).IsOpen());
    EXPECT_FALSE(FileStream("no\\folder.tga", kFileWrite).IsOpen());
    EXPECT_EQ(ReadFileBytes("locked.tga"), "old");
    EXPECT_TRUE(FileStream("locked.tga", kFileRead).IsOpen());
}

TEST(FileStream, RawHandleIsPositionedAtTheDataWithItsSize)
{
    TempDir dir;
    WriteFileBytes("Shot.wav", "RIFF....WAVE");
    // There is no folder "sounds" here; the open works because the name and the parent after it
    // cancel out before the disk is searched.
    FileStream raw("sounds\\..\\SHOT.WAV", kFileRawHandle);
    ASSERT_TRUE(raw.IsOpen());
    EXPECT_EQ(raw.GetSize(), 12u);
    int fd = raw.GetHandle();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    char buffer[4];
    ASSERT_EQ(read(fd, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "RIFF");
    char c;
    // Reading goes through the descriptor alone, so the stream's own Read returns nothing in this
    // mode.
    EXPECT_EQ(raw.Read(&c, 1), 0u);
    EXPECT_EQ(raw.Seek(0, 0), 0);
    EXPECT_FALSE(FileStream("none.wav", kFileRawHandle).IsOpen());
}

TEST(FileExists, DiskFilesThatCanBeOpened)
{
    TempDir dir;
    fs::create_directory("Sounds");
    WriteFileBytes("Sounds/Shot.wav", "x");
    EXPECT_TRUE(FileExists("sounds\\shot.WAV"));
    EXPECT_FALSE(FileExists("sounds\\other.wav"));
    // A folder does not count as a file, even when its name is spelled exactly.
    EXPECT_FALSE(FileExists("Sounds"));
    EXPECT_FALSE(FileExists(nullptr));
}
