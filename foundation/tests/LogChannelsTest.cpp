/*
 * Checks the log channels, the error and warning boxes that log through them, and the naming and
 * lifetime of the log files. A message is formatted into a shared buffer with a newline in front,
 * then goes to its channel's file and, for some channels, to the debugger output. This state
 * belongs to the process and not to a test, so the fixture closes the files and resets the
 * missing-files name after each test. Calls that end the process run as death tests, in a child
 * process.
 */
#include "foundation/LogChannels.h"

#include "platform/win32/MessageBox.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class LogChannelsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // TearDown runs before the member `dir` is destroyed, so the logs are closed by the time
        // the directory goes.
        CloseLogFiles();
        SetMissingFilesLogName("log.msh"); // back to the start-up name, missing_files.log
    }
    TempDir dir;
};

TEST_F(LogChannelsTest, EntriesStartWithNewlineAndFileHasNoFinalNewline)
{
    LogError("first %d", 1);
    LogError("second");
    // The file is read while the log is still open, so an entry has to be readable as soon as the
    // log call returns.
    EXPECT_EQ(ReadFileBytes("!.log"), "\nfirst 1\nsecond");
}

TEST_F(LogChannelsTest, ChannelsWriteTheirOwnFiles)
{
    CapturedDebugOutput debug;
    LogMissingFile("a");
    LogAnimation("b");
    LogCdm("c");
    LogBot("d");
    EXPECT_EQ(ReadFileBytes("missing_files.log"), "\na");
    // Nothing was logged to this channel, and a file is made only by a channel's first entry.
    EXPECT_FALSE(std::filesystem::exists("material.log"));
    EXPECT_EQ(ReadFileBytes("animation.log"), "\nb");
    EXPECT_EQ(ReadFileBytes("cdm.log"), "\nc");
    EXPECT_EQ(ReadFileBytes("bot.log"), "\nd");
    EXPECT_EQ(debug.Text(), "\na") << "only channels 0 and 1 reach the debugger";
}

// Log files and the terminal show a path as a box shows it: with '/', in the
// case it was written, a relative one and a game name among them.
TEST_F(LogChannelsTest, EntriesShowTheirPathsAsABoxShowsThem)
{
    // The messages carry the folder with backslashes, while the expected text uses the path as the
    // file system gives it.
    const std::string folder = WindowsForm(dir.Path()) + "\\full\\models";
    struct Case {
        void (*log)(const char* format, ...);
        const char* file;
        bool toTerminal;
        std::string written;
        std::string shown;
    } cases[] = {
        {LogError, "!.log", true, "Material file \"" + folder + "\\crate.mtl\" could not be written: Permission denied",
         "Material file \"" + dir.Path().string() + "/full/models/crate.mtl\" could not be written: Permission denied"},
        {LogError, "!.log", true, "Can't save animation to file no\\such\\walk.ani",
         "Can't save animation to file no/such/walk.ani"},
        {LogMissingFile, "missing_files.log", true, "Wrong material (no bump map) -> crate\\crate",
         "Wrong material (no bump map) -> crate/crate"},
        {LogMissingFile, "missing_files.log", true, "Missing material -> \\Tmp\\x.mtl",
         "Missing material -> /Tmp/x.mtl"},
        {LogCdm, "cdm.log", false, "No CDM_ object in file " + folder + "\\CRATE.MSH",
         "No CDM_ object in file " + dir.Path().string() + "/full/models/CRATE.MSH"},
    };
    for (const Case& c : cases) {
        CapturedDebugOutput debug;
        c.log("%s", c.written.c_str());
        EXPECT_EQ(ReadFileBytes(c.file), "\n" + c.shown) << c.written;
        EXPECT_EQ(debug.Text(), c.toTerminal ? "\n" + c.shown : "") << c.written;
        // The slashes are changed only in what is written out; the buffer keeps the backslashes of
        // the message.
        EXPECT_EQ(GetLogMessageBuffer(), "\n" + c.written) << "the message itself stays as written";
        // Several cases share a file. Closing makes the next entry start it afresh, so each read
        // finds one entry and not those of the cases before.
        CloseLogFiles();
    }
}

// The terminal copy of a box shown without a host has the box's text as a
// person reads it.
TEST_F(LogChannelsTest, ABoxWithoutAHostIsWrittenToTheTerminalAsShown)
{
    ::testing::internal::CaptureStderr();
    // With no scripted boxes set up, the call must return by itself with the button that MB_OK
    // offers, and write caption and text to stderr.
    EXPECT_EQ(MessageBoxA(nullptr, "Texture \"\\Tmp\\x\" is read-only. You should check-out it", "Dravolinth2000",
                          MB_OK),
              IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Dravolinth2000] Texture \"/Tmp/x\" is read-only. You should check-out it\n");
}

TEST_F(LogChannelsTest, ChannelWithoutEntriesMakesNoFile)
{
    LogError("x");
    EXPECT_FALSE(std::filesystem::exists("animation.log"));
}

TEST_F(LogChannelsTest, FilesStartAfreshAfterClose)
{
    LogError("old");
    CloseLogFiles();
    // The first entry after a close truncates the file, so "old" is gone rather than followed by
    // "new".
    LogError("new");
    EXPECT_EQ(ReadFileBytes("!.log"), "\nnew");
}

TEST_F(LogChannelsTest, UnopenableLogDropsEntryAndRetries)
{
    // A directory under the log's name makes opening the file fail. The entry is then dropped, not
    // queued, and the next call tries to open again.
    std::filesystem::create_directory("!.log");
    LogError("lost");
    std::filesystem::remove("!.log");
    LogError("kept");
    EXPECT_EQ(ReadFileBytes("!.log"), "\nkept");
}

TEST_F(LogChannelsTest, OverlongMessageIsCutToTheBuffer)
{
    std::string huge(kLogMessageBufferSize * 2, 'x');
    LogError("%s", huge.c_str());
    std::string text = GetLogMessageBuffer();
    // The last byte of the buffer holds the terminator and the leading newline counts as text, so
    // kLogMessageBufferSize - 2 of the x characters remain.
    EXPECT_EQ(text.size(), kLogMessageBufferSize - 1);
    EXPECT_EQ(text[0], '\n');
}

TEST_F(LogChannelsTest, MissingFilesName)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {".\\Meshes\\level.msh", "missing_files.level"},
        {"level", "missing_files.level"},
        {"a\\b.tx", "missing_files.b.tx"},
    };
    // The folder part and a final .msh are dropped, but another extension stays: "a\\b.tx" gives
    // "b.tx" behind the "missing_files." prefix.
    for (const Case& c : cases) {
        SetMissingFilesLogName(c.path);
        EXPECT_STREQ(GetMissingFilesLogName(), c.name) << c.path;
    }
    // The last name set in the loop is the one in force when the next entry opens the file.
    CloseLogFiles();
    LogMissingFile("m");
    EXPECT_EQ(ReadFileBytes("missing_files.b.tx"), "\nm");
}

TEST_F(LogChannelsTest, MissingFilesNameIsBoundedAndDeletesOldFile)
{
    WriteFileBytes("missing_files.old", "stale");
    // Choosing a name deletes a file left under it at once, before any entry is logged.
    SetMissingFilesLogName("x\\old.msh");
    EXPECT_FALSE(std::filesystem::exists("missing_files.old"));

    std::string longName(1000, 'n');
    SetMissingFilesLogName(longName.c_str());
    // The limit covers the whole name, "missing_files." prefix included, but not the terminator.
    EXPECT_EQ(std::string(GetMissingFilesLogName()).size(), kMaxLogFileName);
}

TEST_F(LogChannelsTest, DeleteLogFilesRemovesNumberedCopies)
{
    // Known log names are removed with their numbered copies, even where numbers between are
    // absent, as _1 and _5 show. keep.log stays, so deletion does not go by the .log ending.
    for (const char* name : {"!.log", "!.log_1", "!.log_5", "material.log", "physics.log_3", "keep.log"})
        WriteFileBytes(name, "x");
    DeleteLogFiles();
    for (const char* name : {"!.log", "!.log_1", "!.log_5", "material.log", "physics.log_3"})
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    EXPECT_TRUE(std::filesystem::exists("keep.log"));
    // Copy 0 is the plain name; other numbers are added behind an underscore.
    EXPECT_EQ(MakeLogFileName("a.log", 0), "a.log");
    EXPECT_EQ(MakeLogFileName("a.log", 4), "a.log_4");
}

TEST_F(LogChannelsTest, WarningRetryReturns)
{
    ScriptedMessageBoxes boxes;
    // The answer has to be queued before the box is shown, since WarningBox waits for its result.
    boxes.Answer(IDRETRY);
    EXPECT_EQ(WarningBox("careful %s", "now"), IDRETRY);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Box and log file get the same text, leading newline included.
    EXPECT_EQ(boxes.Shown()[0].text, "\ncareful now");
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(ReadFileBytes("!.log"), "\ncareful now");
}

using LogChannelsDeathTest = LogChannelsTest;

TEST_F(LogChannelsDeathTest, WarningCancelExitsWithTwo)
{
    // EXPECT_EXIT runs the block in a child process, so the scripted boxes are set up inside it
    // and the exit does not end the test run.
    EXPECT_EXIT(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(IDCANCEL);
            WarningBox("stop");
        },
        ::testing::ExitedWithCode(2), "");
}

TEST_F(LogChannelsDeathTest, FatalErrorShowsBoxAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(IDOK);
            FatalError("broken %d", 7);
        },
        ::testing::ExitedWithCode(1), "");
    // The child wrote this entry and then exited; the parent reads it from disk, which shows that
    // exiting loses no logged text.
    EXPECT_EQ(ReadFileBytes("!.log"), "\nbroken 7");
}

// The brackets show exactly where the message begins and ends, so that its leading newline can be
// matched.
void PrintToStderr(const char* message)
{
    std::fprintf(stderr, "callback got [%s]", message);
}

TEST_F(LogChannelsDeathTest, FatalErrorCallbackStillExitsWithOne)
{
    // The callback is set in the child only and so does not carry over to other tests. It returns
    // normally, and FatalError must still end the process with code 1.
    EXPECT_EXIT(
        {
            SetFatalErrorCallback(PrintToStderr);
            FatalError("bad");
        },
        ::testing::ExitedWithCode(1), "callback got \\[\nbad\\]");
}

} // namespace
