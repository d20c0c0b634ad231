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
        CloseLogFiles();
        SetMissingFilesLogName("log.msh"); // back to the start-up name, missing_files.log
    }
    TempDir dir;
};

TEST_F(LogChannelsTest, EntriesStartWithNewlineAndFileHasNoFinalNewline)
{
    LogError("first %d", 1);
    LogError("second");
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
    EXPECT_FALSE(std::filesystem::exists("material.log"));
    EXPECT_EQ(ReadFileBytes("animation.log"), "\nb");
    EXPECT_EQ(ReadFileBytes("cdm.log"), "\nc");
    EXPECT_EQ(ReadFileBytes("bot.log"), "\nd");
    EXPECT_EQ(debug.Text(), "\na") << "only channels 0 and 1 reach the debugger";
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
    LogError("new");
    EXPECT_EQ(ReadFileBytes("!.log"), "\nnew");
}

TEST_F(LogChannelsTest, UnopenableLogDropsEntryAndRetries)
{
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
    for (const Case& c : cases) {
        SetMissingFilesLogName(c.path);
        EXPECT_STREQ(GetMissingFilesLogName(), c.name) << c.path;
    }
    CloseLogFiles();
    LogMissingFile("m");
    EXPECT_EQ(ReadFileBytes("missing_files.b.tx"), "\nm");
}

TEST_F(LogChannelsTest, MissingFilesNameIsBoundedAndDeletesOldFile)
{
    WriteFileBytes("missing_files.old", "stale");
    SetMissingFilesLogName("x\\old.msh");
    EXPECT_FALSE(std::filesystem::exists("missing_files.old"));

    std::string longName(1000, 'n');
    SetMissingFilesLogName(longName.c_str());
    EXPECT_EQ(std::string(GetMissingFilesLogName()).size(), kMaxLogFileName);
}

TEST_F(LogChannelsTest, DeleteLogFilesRemovesNumberedCopies)
{
    for (const char* name : {"!.log", "!.log_1", "!.log_5", "material.log", "physics.log_3", "keep.log"})
        WriteFileBytes(name, "x");
    DeleteLogFiles();
    for (const char* name : {"!.log", "!.log_1", "!.log_5", "material.log", "physics.log_3"})
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    EXPECT_TRUE(std::filesystem::exists("keep.log"));
    EXPECT_EQ(MakeLogFileName("a.log", 0), "a.log");
    EXPECT_EQ(MakeLogFileName("a.log", 4), "a.log_4");
}

TEST_F(LogChannelsTest, WarningRetryReturns)
{
    ScriptedMessageBoxes boxes;
    boxes.Answer(IDRETRY);
    EXPECT_EQ(WarningBox("careful %s", "now"), IDRETRY);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "\ncareful now");
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(ReadFileBytes("!.log"), "\ncareful now");
}

using LogChannelsDeathTest = LogChannelsTest;

TEST_F(LogChannelsDeathTest, WarningCancelExitsWithTwo)
{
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
    EXPECT_EQ(ReadFileBytes("!.log"), "\nbroken 7");
}

void PrintToStderr(const char* message)
{
    std::fprintf(stderr, "callback got [%s]", message);
}

TEST_F(LogChannelsDeathTest, FatalErrorCallbackStillExitsWithOne)
{
    EXPECT_EXIT(
        {
            SetFatalErrorCallback(PrintToStderr);
            FatalError("bad");
        },
        ::testing::ExitedWithCode(1), "callback got \\[\nbad\\]");
}

} // namespace
