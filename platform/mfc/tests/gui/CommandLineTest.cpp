#include "platform/mfc/WinApp.h"
#include "platform/win32/WindowsForm.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Only the framework's own switches are switches: every other argument
// names the file to open, whether it exists or not, so that a missing file
// is reported however its path is written.
TEST(CommandLineTest, TheFirstArgumentThatIsNoKnownSwitchIsTheFile)
{
    TempDir folder;
    const std::string missing = (std::filesystem::current_path() / "nowhere" / "typo.msh").string();
    struct Case {
        std::vector<std::string> arguments;
        CCommandLineInfo::Shell command;
        std::string file; // POSIX; made absolute
    };
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{missing}, CCommandLineInfo::FileOpen, missing},
        {{"typo.msh"}, CCommandLineInfo::FileOpen, (std::filesystem::current_path() / "typo.msh").string()},
        {{"/Embedding", "-nologo", "/AUTOMATION", "-Regserver"}, CCommandLineInfo::FileNew, ""},
        {{"/dde", "/p", missing}, CCommandLineInfo::FileOpen, missing},
        {{"-pt", "first.msh", missing}, CCommandLineInfo::FileOpen, (std::filesystem::current_path() / "first.msh").string()},
        // the shell's switches keep their case: these are files
        {{"/P"}, CCommandLineInfo::FileOpen, "/P"},
        {{"--verbose"}, CCommandLineInfo::FileOpen, (std::filesystem::current_path() / "--verbose").string()},
        {{"", missing}, CCommandLineInfo::FileOpen, missing},
    };
    for (const Case& c : cases) {
        CWinApp app("Sample");
        app.m_arguments = {"Sample"};
        app.m_arguments.insert(app.m_arguments.end(), c.arguments.begin(), c.arguments.end());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
        EXPECT_EQ(info.m_nShellCommand, c.command) << shown;
        EXPECT_EQ(info.m_strFileName, c.file.empty() ? "" : WindowsFormOf(c.file)) << shown;
    }
}
