/*
 * Drives the settings dialog against a temporary registry, temporary folders and scripted pickers
 * and message boxes. A test usually fills the key, opens the dialog without a modal loop, changes
 * controls or sends clicks, and then compares the key, the core's fields, the current directory
 * and the number of redraws. The core is a global shared by the tests, so SetUp resets the fields
 * they depend on before the dialog is opened.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/dialogs/SettingsDlg.h"
#include "editor/resources/Resource.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/WindowsForm.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include "EditorResources.h"

#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The dialog with its preview redraws counted.
class CountingSettingsDlg : public CSettingsDlg {
public:
    int redraws = 0;

protected:
    // The base version is not called, so no test renders the 3D view; the count tells how many
    // exchanges have run.
    void RedrawPreview() override { ++redraws; }
};

struct TextValue {
    int editId;
    const char* name;
};

// The ids and value names are written out again here, so a name changed in the dialog's own table
// makes these tests fail instead of changing along with it.
const TextValue kTexts[] = {
    {IDC_GAME_FOLDER, "game path"},
    {IDC_TEXTURE_FOLDER, "texture path"},
    {IDC_MATERIAL_FOLDER, "material path"},
    {IDC_PARTICLE_FOLDER, "particle path"},
    {IDC_PARTICLE_TEXTURE_FOLDER, "particle texture path"},
    {IDC_BACKGROUND_TEXTURE, "background texture"},
    {IDC_SOUNDS_FOLDER, "sounds path"},
    {IDC_BRUSHES_FOLDER, "lorvistrand brushes"},
    {IDC_BRUSH_THUMBNAIL_STRING, "brush thumbnail string"},
};

struct FlagValue {
    int checkId;
    const char* name;
};

const FlagValue kFlags[] = {
    {IDC_AUTO_OPEN_FILE, "auto open file"}, {IDC_NO_SAVE_MESH, "no save mesh"}, {IDC_ONE_DIRECTORY, "one directory"}};

// The buffer starts zeroed, so a failed call yields an empty string.
std::string CurrentDirectory()
{
    char buffer[1024] = {};
    GetCurrentDirectoryA(sizeof buffer, buffer);
    return buffer;
}

class SettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // A folder in the core can outlive its registry value, as the test that empties the game
        // path shows, so values left by an earlier test have to be cleared by hand.
        for (std::string* field : {&g_editorCore.gameFolder, &g_editorCore.textureFolder,
                                   &g_editorCore.materialFolder, &g_editorCore.particleFolder,
                                   &g_editorCore.particleTextureFolder, &g_editorCore.soundsFolder,
                                   &g_editorCore.brushesFolder, &g_editorCore.brushThumbnailText,
                                   &g_editorCore.meshFolder})
            field->clear();
        g_editorCore.autoOpenFile = g_editorCore.noSaveMesh = g_editorCore.oneDirectory = 0;
        // Both folders have to exist, because SetCurrentDirectoryA fails on a missing one and
        // leaves the current directory unchanged.
        fs::create_directories(dir.Path() / "game");
        fs::create_directories(dir.Path() / "meshes");
        gameFolder = WindowsFormOf((dir.Path() / "game").string());
        meshFolder = WindowsFormOf((dir.Path() / "meshes").string());
    }
    void TearDown() override
    {
        // The dialog is destroyed while the resource module it was created from is still set.
        dialog.DestroyWindow();
        SetResourceModule(nullptr);
    }

    void SetText(const char* name, const std::string& text)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetString(name, text.c_str());
    }
    void SetFlag(const char* name, std::uint32_t value)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetDword(name, &value);
    }
    // Gives nullopt for a missing value, which lets a test tell a removed value from a stored one.
    // The query is offered 299 of the 300 zeroed bytes, so the last one always ends the string,
    // and a path of 259 characters fits.
    std::optional<std::string> Text(const char* name)
    {
        RegistryKey key;
        char buffer[300] = {};
        if (!key.Create(HKEY_CURRENT_USER, kSettingsKey) || key.QueryValue(name, buffer, sizeof buffer - 1) == 0)
            return std::nullopt;
        return std::string(buffer);
    }
    // A flag counts as present only when the query returns 4, the size of a DWORD. A value of that
    // size but another type is still returned, with a test failure recorded.
    std::optional<std::uint32_t> Flag(const char* name)
    {
        RegistryKey key;
        std::uint32_t value = 0;
        DWORD type = 0;
        if (!key.Create(HKEY_CURRENT_USER, kSettingsKey) || key.QueryValue(name, &value, sizeof value, &type) != 4)
            return std::nullopt;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
        return value;
    }
    // Every value of the key, texts and flags, as one comparable map.
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> values;
        for (const TextValue& t : kTexts)
            values[t.name] = Text(t.name).value_or("<none>");
        for (const FlagValue& f : kFlags) {
            std::optional<std::uint32_t> flag = Flag(f.name);
            values[f.name] = flag ? std::to_string(*flag) : "<none>";
        }
        return values;
    }
    // Every text value set to a folder or text of its own, two flags on.
    void FillKey()
    {
        // Only the game path has to be a real folder, since it can become the current directory;
        // the others are just distinct texts such as "C:\data\sounds path", so a mix-up between
        // two fields shows.
        for (const TextValue& t : kTexts)
            SetText(t.name, std::string(t.name) == "game path" ? gameFolder : std::string("C:\\data\\") + t.name);
        SetFlag("auto open file", 1);
        SetFlag("no save mesh", 0);
        SetFlag("one directory", 1);
    }
    // Create returns at once where DoModal would wait for the user, so the test can go on working
    // with the open dialog.
    void Open() { ASSERT_TRUE(dialog.Create(IDD_SETTINGS)); }
    // The click goes straight to the dialog's notification handler, without a mouse event or a
    // lookup of the button widget.
    void Click(int id) { dialog.OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    std::string EditText(int id) { return dialog.GetDlgItemText(id); }

    TempDir dir;
    TempRegistry registry;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    // Declared after the temporary folder, the registry and the scripted answers, so it is
    // destroyed before them.
    CountingSettingsDlg dialog;
    std::string gameFolder;
    std::string meshFolder;
};

} // namespace

TEST_F(SettingsDlgTest, OpeningShowsTheKeyAndTheExample)
{
    FillKey();
    // The mesh folder is set in the core directly, as it is not among the dialog's values. With
    // "one directory" on it must win over the game folder.
    g_editorCore.meshFolder = meshFolder;
    Open();
    // the folders with '/', the thumbnail text (no path) as stored
    const std::map<int, std::string> shown = {
        {IDC_GAME_FOLDER, (dir.Path() / "game").string()},
        {IDC_TEXTURE_FOLDER, "C:/data/texture path"},
        {IDC_MATERIAL_FOLDER, "C:/data/material path"},
        {IDC_PARTICLE_FOLDER, "C:/data/particle path"},
        {IDC_PARTICLE_TEXTURE_FOLDER, "C:/data/particle texture path"},
        {IDC_BACKGROUND_TEXTURE, "C:/data/background texture"},
        {IDC_SOUNDS_FOLDER, "C:/data/sounds path"},
        {IDC_BRUSHES_FOLDER, "C:/data/lorvistrand brushes"},
        {IDC_BRUSH_THUMBNAIL_STRING, "C:\\data\\brush thumbnail string"},
    };
    // A missing entry in the map would make at() throw, so each text control needs its expected
    // value above.
    for (const TextValue& t : kTexts)
        EXPECT_EQ(EditText(t.editId), shown.at(t.editId)) << t.name;
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_AUTO_OPEN_FILE), 1u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_NO_SAVE_MESH), 0u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ONE_DIRECTORY), 1u);
    // the opening's exchange re-read the key into the core and moved to the
    // mesh folder (one directory), and redrew the preview
    EXPECT_EQ(g_editorCore.textureFolder, "C:\\data\\texture path");
    EXPECT_EQ(g_editorCore.oneDirectory, 1u);
    EXPECT_EQ(CurrentDirectory(), meshFolder);
    // Opening runs a single exchange, hence one redraw.
    EXPECT_EQ(dialog.redraws, 1);
    EXPECT_EQ(EditText(IDC_FOLDER_EXAMPLE), "Settings directory example:\r\n"
                              "(with * has to be filled)\r\n"
                              "\r\n"
                              "* Games Dir:              D:\\Vexhol\r\n"
                              "* Textures Dir:            D:\\Vexhol\\Textures\r\n"
                              "* Materials Dir:            D:\\Vexhol\\Scripts\\Materials\r\n"
                              "Particles Dir:               D:\\Vexhol\\Models\\Particles\r\n"
                              "Particle Textures Dir:    D:\\Vexhol\\Textures\\particles\r\n"
                              "Sounds Dir:                D:\\Vexhol\\Sounds\r\n"
                              "Lorvistrand Brushes:     D:\\Vexhol\\Lorvistrand\\Brushes\r\n");
}

TEST_F(SettingsDlgTest, OkWithUnchangedFieldsWritesEveryValueAgainAndRedraws)
{
    FillKey();
    const auto before = Snapshot();
    Open();
    // a missing value is written from the unchecked box
    {
        // The values are deleted while the dialog is open, so they can only come back from what
        // the controls hold.
        HKEY key;
        ASSERT_TRUE(RegistryKey::CreateKey(HKEY_CURRENT_USER, kSettingsKey, &key));
        RegDeleteValueA(key, "no save mesh");
        RegDeleteValueA(key, "texture path");
        RegCloseKey(key);
    }
    Click(IDOK);
    // The folders were shown with '/', so equal snapshots also prove that OK turned them back into
    // the Windows form.
    EXPECT_EQ(Snapshot(), before);
    // One redraw comes from opening and one from the exchange that OK starts.
    EXPECT_EQ(dialog.redraws, 2);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(SettingsDlgTest, OkStoresEditsAndFlagsAndRemovesEmptiedValues)
{
    FillKey();
    g_editorCore.meshFolder = meshFolder;
    Open();
    dialog.SetDlgItemText(IDC_TEXTURE_FOLDER, "C:\\new\\Textures");
    // An emptied edit must remove the value, not store an empty text.
    dialog.SetDlgItemText(IDC_GAME_FOLDER, "");
    dialog.CheckDlgButton(IDC_NO_SAVE_MESH, BST_CHECKED);
    // Clearing this box makes the game folder the working folder again. The flag has to reach the
    // core before the directory is chosen, which the last check below depends on.
    dialog.CheckDlgButton(IDC_ONE_DIRECTORY, BST_UNCHECKED);
    Click(IDOK);

    EXPECT_EQ(Text("texture path"), "C:\\new\\Textures");
    EXPECT_EQ(Text("game path"), std::nullopt);
    EXPECT_EQ(Flag("no save mesh"), 1u);
    EXPECT_EQ(Flag("one directory"), 0u);
    // The core is filled by the re-read after the write, so this also checks that the two run in
    // that order.
    EXPECT_EQ(g_editorCore.textureFolder, "C:\\new\\Textures");
    EXPECT_EQ(g_editorCore.noSaveMesh, 1u);
    // the core keeps the removed folder until the next start, and it is the
    // current directory again now that one directory is off
    EXPECT_EQ(g_editorCore.gameFolder, gameFolder);
    EXPECT_EQ(CurrentDirectory(), gameFolder);
}

TEST_F(SettingsDlgTest, AFolderTypedWithSlashesIsKeptInTheWindowsFormAndShownWithSlashes)
{
    // Each row follows one path through its three forms. The last one mixes separators:
    // "C:/Vexhol\Sounds" is stored with backslashes only and shown with slashes only.
    const struct {
        int editId;
        const char* name;
        const char* typed;
        const char* stored;
        const char* shown;
        std::string EditorCore::*field;
    } cases[] = {
        {IDC_GAME_FOLDER, "game path", "/games/vexhol", "\\games\\vexhol", "/games/vexhol", &EditorCore::gameFolder},
        {IDC_TEXTURE_FOLDER, "texture path", "/games/vexhol/Textures", "\\games\\vexhol\\Textures",
         "/games/vexhol/Textures", &EditorCore::textureFolder},
        {IDC_SOUNDS_FOLDER, "sounds path", "C:/Vexhol\\Sounds", "C:\\Vexhol\\Sounds", "C:/Vexhol/Sounds",
         &EditorCore::soundsFolder},
    };
    Open();
    for (const auto& c : cases) {
        // The keys go to the Qt widget itself, so the text takes the route of real typing instead
        // of SetDlgItemText.
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(c.editId)->GetWidget());
        ASSERT_NE(edit, nullptr);
        // The edit is emptied first, so the typed characters are its whole content.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    }
    Click(IDOK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.name), c.stored);
        EXPECT_EQ(g_editorCore.*c.field, c.stored);
    }

    // A second dialog has only the key to read from, so what it shows has made the full trip from
    // typing through storing to display.
    CountingSettingsDlg again;
    ASSERT_TRUE(again.Create(IDD_SETTINGS));
    for (const auto& c : cases)
        EXPECT_EQ(again.GetDlgItemText(c.editId), c.shown) << c.name;
    again.DestroyWindow();
}

TEST_F(SettingsDlgTest, CancelLeavesTheKey)
{
    FillKey();
    const auto before = Snapshot();
    Open();
    dialog.SetDlgItemText(IDC_TEXTURE_FOLDER, "C:\\other");
    dialog.SetDlgItemText(IDC_MATERIAL_FOLDER, "");
    dialog.CheckDlgButton(IDC_AUTO_OPEN_FILE, BST_UNCHECKED);
    Click(IDCANCEL);
    // Cancel must not write, whether an edit was changed, an edit was emptied or a box was
    // cleared.
    EXPECT_EQ(Snapshot(), before);
    // The count stays at the one redraw from opening, so Cancel runs no exchange.
    EXPECT_EQ(dialog.redraws, 1);
    Click(IDC_SETTINGS_HELP); // Help sends nothing
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SettingsDlgTest, FolderButtonsFillTheirEditAndRestoreTheCurrentDirectory)
{
    struct Button {
        int buttonId;
        const char* title;
        int editId;
    };
    const Button buttons[] = {
        {IDC_GAME_FOLDER_BUTTON, "Select Game directory", IDC_GAME_FOLDER},
        {IDC_TEXTURE_FOLDER_BUTTON, "Select Texture directory", IDC_TEXTURE_FOLDER},
        {IDC_MATERIAL_FOLDER_BUTTON, "Select Material directory", IDC_MATERIAL_FOLDER},
        {IDC_PARTICLE_FOLDER_BUTTON, "Select Le Particle Le directory", IDC_PARTICLE_FOLDER},
        {IDC_PARTICLE_TEXTURE_FOLDER_BUTTON, "Select Particle Textures directory", IDC_PARTICLE_TEXTURE_FOLDER},
        {IDC_SOUNDS_FOLDER_BUTTON, "Select Sounds directory", IDC_SOUNDS_FOLDER},
        {IDC_BRUSHES_FOLDER_BUTTON, "Select Lorvistrand Brushes", IDC_BRUSHES_FOLDER},
    };
    // The game folder reaches the core through the key when the dialog opens, while the mesh
    // folder is put there directly afterwards.
    SetText("game path", gameFolder);
    Open();
    g_editorCore.meshFolder = meshFolder;
    for (std::uint32_t oneDirectory : {0u, 1u}) {
        // The flag is changed in the core and not in the check box, because the browse handler
        // looks at the core alone.
        g_editorCore.oneDirectory = oneDirectory;
        const std::string expected = oneDirectory ? meshFolder : gameFolder;
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.title);
            dialog.SetDlgItemText(b.editId, "\\start");
            // The button's id is part of the chosen folder, so a button wired to the wrong edit
            // cannot pass with another button's answer.
            const std::string chosen = std::string("\\chosen\\") + std::to_string(b.buttonId);
            dialogs.AnswerFolder(chosen);
            // The current directory is moved elsewhere first, so the later check holds only if the
            // click really changes it.
            SetCurrentDirectoryA(dir.Path().string().c_str());
            Click(b.buttonId);
            EXPECT_EQ(dialogs.FolderRequests().back().title, b.title);
            // The picker has to start in the folder the edit held before the click.
            EXPECT_EQ(dialogs.FolderRequests().back().start, "\\start");
            // The scripted answer has backslashes and the edit must show it with slashes:
            // "\chosen\5" would appear as "/chosen/5".
            EXPECT_EQ(EditText(b.editId), "/chosen/" + std::to_string(b.buttonId));
            EXPECT_EQ(CurrentDirectory(), expected);

            // cancelled: the edit stays
            dialogs.AnswerFolder(std::nullopt);
            Click(b.buttonId);
            EXPECT_EQ(EditText(b.editId), "/chosen/" + std::to_string(b.buttonId));
        }
    }
}

TEST_F(SettingsDlgTest, TheBackgroundPickerTakesOnlyAnExistingFile)
{
    SetText("game path", gameFolder);
    fs::path picture = dir.Path() / "game" / "sky.tga";
    // The content does not matter, as the dialog only asks whether the file exists.
    WriteFileBytes(picture, "tga");
    Open();
    // This text stays in the edit until a choice is accepted, so the refused and the cancelled
    // choice can both be checked against it.
    dialog.SetDlgItemText(IDC_BACKGROUND_TEXTURE, "C:\\old.tga");

    // The scripted picker returns the missing file in spite of OFN_FILEMUSTEXIST, so the dialog's
    // own attribute check has to refuse it.
    dialogs.AnswerFile(WindowsFormOf((dir.Path() / "game" / "missing.tga").string()));
    Click(IDC_BACKGROUND_TEXTURE_BUTTON);
    EXPECT_EQ(EditText(IDC_BACKGROUND_TEXTURE), "C:\\old.tga");
    const FileDialogRequest& request = dialogs.FileRequests().back();
    EXPECT_TRUE(request.open);
    // The dialog passes ".tga", and the recorded request holds it without the dot.
    EXPECT_EQ(request.defaultExtension, "tga");
    EXPECT_EQ(request.filter, "TGA picture (*.tga)|*.tga||");
    EXPECT_TRUE(request.flags & OFN_FILEMUSTEXIST);

    dialogs.AnswerFile(std::nullopt);
    Click(IDC_BACKGROUND_TEXTURE_BUTTON);
    EXPECT_EQ(EditText(IDC_BACKGROUND_TEXTURE), "C:\\old.tga");

    // Moving away first makes the final directory check depend on the accepted choice.
    SetCurrentDirectoryA(dir.Path().string().c_str());
    dialogs.AnswerFile(WindowsFormOf(picture.string()));
    Click(IDC_BACKGROUND_TEXTURE_BUTTON);
    // The path was answered in the Windows form and is shown with slashes again, which is the form
    // picture.string() has.
    EXPECT_EQ(EditText(IDC_BACKGROUND_TEXTURE), picture.string());
    EXPECT_EQ(CurrentDirectory(), gameFolder);
}

TEST_F(SettingsDlgTest, PathsLongerThan259CharactersAreNeverStoredCut)
{
    Open();
    // typing stops at 259 characters
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_PARTICLE_FOLDER)->GetWidget());
    ASSERT_NE(edit, nullptr);
    // 260 keys are sent and the last one must be dropped by the limit of 259.
    QTest::keyClicks(edit, QString(260, QLatin1Char('p')));
    EXPECT_EQ(EditText(IDC_PARTICLE_FOLDER).size(), 259u);

    // a browsed folder of 260 characters is refused with a message
    dialog.SetDlgItemText(IDC_TEXTURE_FOLDER, "C:\\kept");
    // One backslash and 259 letters make 260 characters, one more than can be stored.
    const std::string folder = "\\" + std::string(259, 'f');
    dialogs.AnswerFolder(folder);
    // The answer is scripted before the click, because the message box opens while the click is
    // still being handled.
    boxes.Answer(IDOK);
    Click(IDC_TEXTURE_FOLDER_BUTTON);
    EXPECT_EQ(EditText(IDC_TEXTURE_FOLDER), "C:\\kept");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The message must name the whole refused folder, not a shortened one.
    EXPECT_NE(boxes.Shown()[0].text.find(folder), std::string::npos);

    // and so is an existing background file of more than 259 characters
    fs::path deep = dir.Path() / std::string(150, 'd');
    fs::create_directories(deep);
    // The folder name has 150 characters and the file name 120 + 4 = 124, so together they pass
    // 259 wherever the temporary folder lies, while each name alone stays below the usual limit of
    // 255.
    fs::path picture = deep / (std::string(120, 'b') + ".tga");
    WriteFileBytes(picture, "tga");
    ASSERT_GT(picture.string().size(), 259u);
    dialog.SetDlgItemText(IDC_BACKGROUND_TEXTURE, "C:\\old.tga");
    dialogs.AnswerFile(WindowsFormOf(picture.string()));
    boxes.Answer(IDOK);
    Click(IDC_BACKGROUND_TEXTURE_BUTTON);
    EXPECT_EQ(EditText(IDC_BACKGROUND_TEXTURE), "C:\\old.tga");
    // The list of boxes grows over the whole test, so 2 means one for the folder and one for this
    // file.
    EXPECT_EQ(boxes.Shown().size(), 2u);

    // a folder of exactly 259 characters is kept whole
    const std::string longest = "\\" + std::string(258, 'g');
    // One backslash and 258 letters make exactly 259 characters, the longest path accepted, so no
    // message box is scripted for this click.
    dialogs.AnswerFolder(longest);
    Click(IDC_TEXTURE_FOLDER_BUTTON);
    EXPECT_EQ(EditText(IDC_TEXTURE_FOLDER), "/" + std::string(258, 'g'));
    Click(IDOK);
    // Reading the value back from the key shows that neither the edit nor the write cut the last
    // character.
    EXPECT_EQ(Text("texture path"), longest);
}

TEST_F(SettingsDlgTest, SwatchesShowTheBoneColours)
{
    struct Swatch {
        int id;
        QColor color;
    };
    // These are the dialog's hexadecimal colours in decimal: 0x00FF60 is red 0, green 255 and blue
    // 96. A swap of red and blue would show at once in the second entry, which is pure blue.
    const Swatch swatches[] = {
        {IDC_BONE_COLOR_0, QColor(0, 0, 0)},      {IDC_BONE_COLOR_1, QColor(0, 0, 160)},
        {IDC_BONE_COLOR_2, QColor(0, 128, 255)},  {IDC_BONE_COLOR_3, QColor(0, 255, 96)},
        {IDC_BONE_COLOR_4, QColor(255, 208, 0)},  {IDC_BONE_COLOR_5, QColor(255, 0, 0)},
    };
    Open();
    for (const Swatch& s : swatches) {
        QImage image = dialog.GetDlgItem(s.id)->GetWidget()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // The centre and the corner are both compared, so the colour has to fill the swatch up to
        // its edge.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), s.color) << s.id;
        EXPECT_EQ(image.pixelColor(0, 0), s.color) << s.id;
    }
    // the seventh swatch matches no entry and keeps the button face
    QImage unpainted = dialog.GetDlgItem(IDC_BONE_COLOR_6)->GetWidget()->grab().toImage();
    // The unpainted swatch is compared with all six colours, so painting it with any entry of the
    // scale would fail.
    for (const Swatch& s : swatches)
        EXPECT_NE(unpainted.pixelColor(unpainted.width() / 2, unpainted.height() / 2), s.color);
}
