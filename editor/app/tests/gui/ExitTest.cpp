#include "EditorResources.h"
#include "editor/app/EditorApp.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "effects/animation/AnimationPack.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Resources.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "tools/sample-game/SampleGame.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

// The game folder of the exit's own process.
constexpr const char* kExitTestGameVariable = "DRAVOLINTH_EXIT_TEST_GAME";

// An unsaved change of a material as the editor's write-through leaves it:
// the file holds the bytes its record last wrote.
void MarkUnsavedMaterialEdit(const std::filesystem::path& file)
{
    const std::string text = "changed and not saved";
    WriteFileBytes(file, text);
    for (int i = 0; i < SceneObjectTable.count; ++i)
        if (MaterialRecord* record = SceneObjectTable.records[i].material)
            if (std::filesystem::path(record->backup.file) == file)
                record->fileBytes = text;
}

// The program's run in this process, as main() makes it: the pack, start-up
// on the crate, an unsaved change of the crate's material, the main frame's
// closing and the application's exit, then the process exit that runs every
// global's clean-up. Exit code 0 when start-up went through with `toldBoxes`
// boxes, each answered OK.
[[noreturn]] void RunTheEditorAndExit(const std::filesystem::path& game, std::size_t toldBoxes = 0)
{
    int code = 0;
    {
        int argc = 1;
        char name[] = "Dravolinth2000";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        ScriptedMessageBoxes boxes;
        for (std::size_t i = 0; i < toldBoxes; ++i)
            boxes.Answer(IDOK);
        SetResourceModule(&EditorResources());
        std::filesystem::current_path(game);
        GetAnimationPack();
        g_theApp.m_arguments = {"Dravolinth2000", (game / "Models" / "crate.msh").string()};
        if (!g_theApp.InitInstance())
            code = 2;
        MarkUnsavedMaterialEdit(game / "Models" / "crate.mtl");
        if (CWnd* main = AfxGetMainWnd())
            main->OnClose();
        g_theApp.ExitInstance();
        if (CWnd* main = AfxGetMainWnd())
            main->DestroyWindow();
        for (const ScriptedMessageBoxes::Box& box : boxes.Shown())
            std::fprintf(stderr, "box: %s\n", box.text.c_str());
        if (boxes.Shown().size() != toldBoxes)
            code = 3;
    }
    std::exit(code);
}

std::string KeyPath(const char* key) { return std::string(kEditorRegistryRoot) + "\\" + key; }

// The bytes of a value, 0 when it is missing.
DWORD ValueSize(const std::string& key, const char* name)
{
    RegistryKey opened;
    if (!opened.Create(HKEY_CURRENT_USER, key.c_str()))
        return 0;
    char buffer[4096];
    return opened.QueryValue(name, buffer, sizeof buffer);
}

std::string StringValue(const std::string& key, const char* name)
{
    RegistryKey opened;
    char buffer[1024] = {};
    if (!opened.Create(HKEY_CURRENT_USER, key.c_str()) || !opened.QueryValue(name, buffer, sizeof buffer - 1))
        return {};
    return buffer;
}

// The sample game whose editor run exits. The exit runs in a new process of
// this program, free of the earlier tests' QApplication and threads. That
// process runs the test again from the top: there the game folder and the
// registry file come from the environment; in the test's own run the game is
// written afresh and `prepare` runs on it.
struct ExitGame {
    void Write(const std::function<void(const std::filesystem::path&)>& prepare = {})
    {
        if (const char* inherited = std::getenv(kExitTestGameVariable)) {
            game = inherited;
            return;
        }
        folder.emplace();
        registry.emplace();
        game = folder->Path() / "game";
        std::string error;
        ASSERT_TRUE(WriteSampleGame(game.string(), registry->File().string(), error)) << error;
        if (prepare)
            prepare(game);
        material = ReadFileBytes(game / "Models" / "crate.mtl");
        setenv(kExitTestGameVariable, game.c_str(), 1);
    }
    // The run and its exit in the new process; its standard error matches `told`.
    void ExpectCleanExit(std::size_t toldBoxes = 0, const char* told = "") const
    {
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(RunTheEditorAndExit(game, toldBoxes), testing::ExitedWithCode(0), told);
        GTEST_FLAG_SET(death_test_style, style);
        unsetenv(kExitTestGameVariable);
    }

    std::optional<TempDir> folder;
    std::optional<TempRegistry> registry;
    std::filesystem::path game;
    std::string material; // the crate's before the run
};

} // namespace

// What the windows, the application and the globals write at exit, from a
// real process exit: the destroy handlers' layouts, the bar state, the
// recent files, the 3D view's values from its destructor (which also
// releases its device) and the material put back by the editor core's.
TEST(ExitTest, ProgramExitWritesTheValuesAndPutsBackTheMaterial)
{
    ExitGame run;
    run.Write();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.ExpectCleanExit();
    const std::filesystem::path& game = run.game;

    EXPECT_EQ(ReadFileBytes(game / "Models" / "crate.mtl"), run.material);
    EXPECT_FALSE(std::filesystem::exists(game / "Models" / "crate_bak.mtl"));
    for (const char* value : {"topmost", "3d light on", "3d view bg texture", "emitter arrow scale", "3d move step"})
        EXPECT_EQ(ValueSize(KeyPath("3DViewWindow"), value), 4u) << value;
    for (const char* window : {"3DViewWindow", "ObjectWindow", "ProjectionWindow", "TextureWindow", "EmitterWindow", "AdvancedEmitDlg"})
        for (const char* value : {"x", "y", "width", "height", "visible"})
            EXPECT_EQ(ValueSize(KeyPath(window), value), 4u) << window << " " << value;
    const std::string profile = KeyPath("Dravolinth2000");
    EXPECT_GT(ValueSize(profile + "\\" + kBarStateSection, "BarState"), 0u);
    EXPECT_EQ(StringValue(profile + "\\Recent File List", "File1"), WindowsForm(game / "Models" / "crate.msh"));
}

// A backup that could not be written, as a folder stands in its place, is
// kept in memory; the process exit puts the saved state back from there.
TEST(ExitTest, ProgramExitPutsBackTheMaterialFromABackupKeptInMemory)
{
    ExitGame run;
    run.Write([](const std::filesystem::path& game) {
        std::filesystem::create_directory(game / "Models" / "crate_bak.mtl");
    });
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.ExpectCleanExit(1, "could not be written");

    EXPECT_EQ(ReadFileBytes(run.game / "Models" / "crate.mtl"), run.material);
    EXPECT_TRUE(std::filesystem::is_directory(run.game / "Models" / "crate_bak.mtl"));
}
