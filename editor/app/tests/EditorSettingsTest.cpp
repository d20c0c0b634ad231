/*
 * Checks which registry values the editor core reads into which fields, and what absent, oversized
 * or unterminated values do. Each test writes values below the settings key, makes a core and
 * calls ReadSettings. That call also changes the current directory and sets the 3D View's
 * background, so the tests compare those as well as the core's fields.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/StartFolder.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/particles/PEmitter.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/Registry.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The test framework makes a new fixture for each test, so each starts with its own folder and
// registry. An ASSERT that fails in a helper ends only that helper, not the test that called it.
class SettingsTest : public ::testing::Test {
protected:
    void SetText(const char* name, const char* text)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetString(name, text);
    }
    void SetFlag(const char* name, std::uint32_t value)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetDword(name, &value);
    }
    void Delete(const char* name)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The result is not looked at, so deleting a value that is not there is no failure.
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }

    TempDir dir;
    TempRegistry registry;
};

} // namespace

TEST_F(SettingsTest, EveryValueReachesItsField)
{
    struct TextCase {
        const char* name;
        std::string EditorCore::*field;
    };
    const TextCase texts[] = {
        {"game path", &EditorCore::gameFolder},
        {"texture path", &EditorCore::textureFolder},
        {"material path", &EditorCore::materialFolder},
        {"particle path", &EditorCore::particleFolder},
        {"particle texture path", &EditorCore::particleTextureFolder},
        {"sounds path", &EditorCore::soundsFolder},
        {"lorvistrand brushes", &EditorCore::brushesFolder},
        {"brush thumbnail string", &EditorCore::brushThumbnailText},
    };
    struct FlagCase {
        const char* name;
        std::uint32_t EditorCore::*field;
    };
    const FlagCase flags[] = {
        {"auto open file", &EditorCore::autoOpenFile},
        {"no save mesh", &EditorCore::noSaveMesh},
        {"one directory", &EditorCore::oneDirectory},
    };
    // Reading the settings changes the current directory, so the folder has to exist.
    fs::create_directory("game");
    // Each value holds its own name, so one that lands in another field shows up in the
    // comparison; the game path alone needs the name of a real folder.
    for (const TextCase& c : texts)
        SetText(c.name, std::string(c.name) == "game path" ? "game" : c.name);
    for (const FlagCase& c : flags)
        SetFlag(c.name, 1);

    EditorCore core;
    // "one directory" is 1 here, which makes the read enter the mesh folder instead of the game
    // folder, so both name the same one.
    core.meshFolder = "game";
    core.ReadSettings(nullptr);
    for (const TextCase& c : texts)
        EXPECT_EQ(core.*c.field, std::string(c.name) == "game path" ? "game" : c.name) << c.name;
    for (const FlagCase& c : flags)
        EXPECT_EQ(core.*c.field, 1u) << c.name;
    // This path must also reach the particle code, which keeps its own copy apart from the core's
    // field.
    EXPECT_STREQ(GetParticleTextureDirectory(), "particle texture path");
}

TEST_F(SettingsTest, FlipMaxDirIsReadByTheConstructorOnly)
{
    SetFlag("flipmaxdir", 1);
    EditorCore core;
    EXPECT_EQ(core.flipMaxDir, 1u);
    SetFlag("flipmaxdir", 0);
    core.ReadSettings(nullptr);
    EXPECT_EQ(core.flipMaxDir, 1u);
    Delete("flipmaxdir");
    // A new core with the value gone starts at 0, which shows that the 1 above came from the
    // registry.
    EXPECT_EQ(EditorCore().flipMaxDir, 0u);
}

TEST_F(SettingsTest, AValueRemovedBetweenReadsKeepsTheField)
{
    SetText("texture path", "C:\\game\\Textures");
    SetFlag("no save mesh", 1);
    EditorCore core;
    core.ReadSettings(nullptr);
    Delete("texture path");
    Delete("no save mesh");
    core.ReadSettings(nullptr);
    EXPECT_EQ(core.textureFolder, "C:\\game\\Textures");
    EXPECT_EQ(core.noSaveMesh, 1u);
}

TEST_F(SettingsTest, StringsEndAtTheBytesRead)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
    // Three bytes with no terminator: the text must end by the count read, not by a zero byte.
    key.SetBinary("sounds path", "abc", 3);
    // In memory this is 39 39 00 00, little-endian, so as text it is "99" and ends at the first
    // zero byte.
    const std::uint32_t word = 0x00003939;
    key.SetDword("material path", &word);
    // With its terminator this takes 260 bytes and is still read; the next one, with 260
    // characters, takes 261 and is not.
    key.SetString("particle path", std::string(259, 'p').c_str());
    key.SetString("texture path", std::string(260, 't').c_str());
    key.Close();

    EditorCore core;
    core.textureFolder = "kept";
    core.ReadSettings(nullptr);
    EXPECT_EQ(core.soundsFolder, "abc");
    EXPECT_EQ(core.materialFolder, "99");
    EXPECT_EQ(core.particleFolder, std::string(259, 'p'));
    EXPECT_EQ(core.textureFolder, "kept") << "a value longer than the buffer is not read";
}

TEST_F(SettingsTest, BackgroundNameAndFolder)
{
    g_startFolder = "\\start\\folder";
    struct Case {
        const char* value; // null: absent
        const char* name;
        const char* folder;
    };
    // The folder is what stands before the last backslash, and the name loses its last four
    // characters as an extension: "a.b" and "ab" are too short and leave nothing. An absent value
    // gives the name "background" in the start folder.
    const Case cases[] = {
        {"C:\\game\\pics\\sky.tga", "sky", "C:\\game\\pics"},
        {"sky.tga", "sky", ""},
        {"\\a.b", "", ""},
        {"x\\ab", "", "x"},
        {nullptr, "background", "\\start\\folder"},
    };
    for (const Case& c : cases) {
        if (c.value)
            SetText("background texture", c.value);
        else
            Delete("background texture");
        EditorCore core;
        core.ReadSettings(nullptr);
        EXPECT_EQ(g_3dViewWindow.backgroundName, c.name) << (c.value ? c.value : "absent");
        EXPECT_EQ(g_3dViewWindow.backgroundFolder, c.folder) << (c.value ? c.value : "absent");
    }
    // The start folder is a global and would carry over into later tests.
    g_startFolder.clear();
}

TEST_F(SettingsTest, TheCurrentDirectoryBecomesTheGameOrMeshFolder)
{
    fs::create_directories("Game/Meshes");
    // The stored path says "game" while the disk has "Game": the directory must be found in any
    // case and then be known by the disk's name.
    SetText("game path", WindowsForm(dir.Path() / "game").c_str());

    EditorCore core;
    core.ReadSettings(nullptr);
    EXPECT_EQ(fs::current_path(), dir.Path() / "Game");

    // Back to the start, so that a read that enters no folder can be told from one that enters the
    // game folder again.
    fs::current_path(dir.Path());
    SetFlag("one directory", 1);
    core.ReadSettings(nullptr);
    EXPECT_EQ(fs::current_path(), dir.Path()) << "no mesh yet: the mesh folder is empty";

    core.meshFolder = WindowsForm(dir.Path() / "game" / "meshes");
    core.ReadSettings(nullptr);
    EXPECT_EQ(fs::current_path(), dir.Path() / "Game" / "Meshes");
}
