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

// A path takes '/' and, as far as it exists, the disk's case; what does not
// exist keeps the case it was given.
TEST(WindowsForm, APathShowsWithSlashesInTheCaseOnDisk)
{
    MixedCaseGame game;
    const std::string& r = game.root;
    const std::string& s = game.shownRoot;
    struct Case {
        std::string path;
        std::string shown;
    } cases[] = {
        {r + "\\sample\\models\\crate.mtl", s + "/Sample/Models/Crate.mtl"},
        {r + "\\SAMPLE\\Models\\", s + "/Sample/Models/"},
        {r + "\\sample\\models\\new.mtl", s + "/Sample/Models/new.mtl"},
        {r + "\\sample\\gone\\crate.mtl", s + "/Sample/gone/crate.mtl"},
        {r + "\\my games\\walk.ani", s + "/My Games/Walk.ani"},
        {s + "/sample/models/crate.mtl", s + "/Sample/Models/Crate.mtl"},
        {".\\sample\\..\\sample\\MODELS", "./Sample/../Sample/Models"},
        {"sample\\models\\crate.mtl", "Sample/Models/Crate.mtl"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownPathOf(c.path), c.shown) << c.path;
}

// In a text, the paths are found where they start and end; the rest of the
// text, names inside the game's data among it, stays as it was.
TEST(WindowsForm, ATextShowsItsPathsAndKeepsTheRest)
{
    MixedCaseGame game;
    const std::string& r = game.root;
    const std::string& s = game.shownRoot;
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Animation - " + r + "\\sample\\models\\crate.mtl", "Animation - " + s + "/Sample/Models/Crate.mtl"},
        {"Material \"" + r + "\\sample\\models\\crate.mtl\" has a backup",
         "Material \"" + s + "/Sample/Models/Crate.mtl\" has a backup"},
        {"Material " + r + "\\sample\\models\\crate.mtl is read-only. You should check-out it",
         "Material " + s + "/Sample/Models/Crate.mtl is read-only. You should check-out it"},
        {r + "\\my games\\walk.ani - Dravolinth2000", s + "/My Games/Walk.ani - Dravolinth2000"},
        {"(" + r + "\\sample\\models\\crate.mtl.)", "(" + s + "/Sample/Models/Crate.mtl.)"},
        {r + "\\gone\\a.msh is missing\n" + r + "\\sample", s + "/gone/a.msh is missing\n" + s + "/Sample"},
        {"Can't open .\\sample\\models", "Can't open ./Sample/Models"},
        {"material crate\\crate of map maps\\dune", "material crate\\crate of map maps\\dune"},
        {"Particle System <Dir\\Filename> is longer than 48 chars",
         "Particle System <Dir\\Filename> is longer than 48 chars"},
        {"3 / 4 and a\\b", "3 / 4 and a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownFormOf(c.text), c.shown) << c.text;
}
