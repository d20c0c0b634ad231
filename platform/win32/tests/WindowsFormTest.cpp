#include "platform/win32/WindowsForm.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A game folder whose folders and files have mixed case on disk.
struct MixedCaseGame {
    TempDir dir;
    std::string root = WindowsForm(dir.Path()); // "\tmp\...", as the editor keeps it
    std::string shownRoot = dir.Path().string();

    MixedCaseGame()
    {
        fs::create_directories(dir.Path() / "Sample" / "Models");
        fs::create_directories(dir.Path() / "My Games");
        WriteFileBytes(dir.Path() / "Sample" / "Models" / "Crate.mtl", "x");
        WriteFileBytes(dir.Path() / "My Games" / "Walk.ani", "x");
    }
};

} // namespace

// A path takes, as far as it exists, the disk's case and keeps its
// separators; shown, it takes '/'. What does not exist keeps the case it was
// given.
TEST(WindowsForm, APathTakesTheCaseOnDisk)
{
    MixedCaseGame game;
    const std::string& r = game.root;
    const std::string& s = game.shownRoot;
    struct Case {
        std::string path;
        std::string onDisk;
        std::string shown;
    } cases[] = {
        {r + "\\sample\\models\\crate.mtl", r + "\\Sample\\Models\\Crate.mtl", s + "/Sample/Models/Crate.mtl"},
        {r + "\\SAMPLE\\Models\\", r + "\\Sample\\Models\\", s + "/Sample/Models/"},
        {r + "\\sample\\models\\new.mtl", r + "\\Sample\\Models\\new.mtl", s + "/Sample/Models/new.mtl"},
        {r + "\\sample\\gone\\crate.mtl", r + "\\Sample\\gone\\crate.mtl", s + "/Sample/gone/crate.mtl"},
        {r + "\\my games\\walk.ani", r + "\\My Games\\Walk.ani", s + "/My Games/Walk.ani"},
        {s + "/sample/models/crate.mtl", s + "/Sample/Models/Crate.mtl", s + "/Sample/Models/Crate.mtl"},
        {".\\sample\\..\\sample\\MODELS", ".\\Sample\\..\\Sample\\Models", "./Sample/../Sample/Models"},
        {"sample\\models\\crate.mtl", "Sample\\Models\\Crate.mtl", "Sample/Models/Crate.mtl"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathAsOnDisk(c.path), c.onDisk) << c.path;
        EXPECT_EQ(ShownPathOf(c.path), c.shown) << c.path;
    }
}

// A text shows every backslash as '/' and nothing else changes: paths absolute
// or relative, the names inside the game's data, and names beginning with a
// separator, which are the game's and not the machine's root, keep their case.
TEST(WindowsForm, ATextShowsEveryPathWithSlashesAsWritten)
{
    MixedCaseGame game;
    const std::string& r = game.root;
    const std::string& s = game.shownRoot;
    ASSERT_TRUE(fs::is_directory("/tmp"));
    ASSERT_TRUE(fs::is_directory("/etc"));
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Error ! Texture: tex\\gone.tga for mesh doesn't exist !",
         "Error ! Texture: tex/gone.tga for mesh doesn't exist !"},
        {"Material <Materials\\gone\\x.mtl> not found", "Material <Materials/gone/x.mtl> not found"},
        {"Mesh file \"Nowhere\\wall.msh\" could not be written", "Mesh file \"Nowhere/wall.msh\" could not be written"},
        {"Texture \"crate\\crate\" is read-only. You should check-out it",
         "Texture \"crate/crate\" is read-only. You should check-out it"},
        {"\"\\common\\default_bump\" <auto>", "\"/common/default_bump\" <auto>"},
        {"Texture \"\\Tmp\\x.tga\" is read-only. You should check-out it",
         "Texture \"/Tmp/x.tga\" is read-only. You should check-out it"},
        {"Missing material -> \\ETC\\x.mtl", "Missing material -> /ETC/x.mtl"},
        {"Material file \"" + r + "\\sample\\models\\crate.mtl\" could not be written: No space left on device",
         "Material file \"" + s + "/sample/models/crate.mtl\" could not be written: No space left on device"},
        {"Can't open .\\sample\\MODELS", "Can't open ./sample/MODELS"},
        {"Particle System <Dir\\Filename> is longer than 48 chars",
         "Particle System <Dir/Filename> is longer than 48 chars"},
        {"No CDM_ object in file /tmp/models/CRATE.MSH", "No CDM_ object in file /tmp/models/CRATE.MSH"},
        {"3 / 4", "3 / 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownFormOf(c.text), c.shown) << c.text;
}
