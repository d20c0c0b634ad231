/*
 * Drives the shader window the way a user would, through control notifications, spin arrows and
 * key presses, and checks that the window's lists, the MaterialRecord behind them and the bytes of
 * lava.mtl agree. The fixture writes textures and a two-stage material into the current directory,
 * opens the material as the current one and fills the window from it. Most tests then change the
 * record through the window and compare the file with what the writer gives for that record. The
 * tests of texture lines also open a recording render device, so that the preview's runtime
 * material can be compared as well. The window, the editor core and the browse window are globals
 * shared by the tests, so each test has to put back what it changed.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/StartFolder.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/materials/tests/CurrentMaterialScene.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Resources.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/Window.h"
#include "render/Material.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceState.h"
#include "foundation/RegistryKey.h"
#include "testing/MaterialFixture.h"
#include "testing/QtClippedTexts.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include "EditorResources.h"

#include <gmock/gmock.h>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A row depends on the definitions that were loaded, so it is looked up by name at each use and
// only means something after LoadShaderFunctions.
int ShaderRow(const char* name)
{
    return FindShaderFunction(name, g_editorCore.shaderFunctionCount);
}

// The shader window over one object whose procedural material is lava.mtl:
// stage 0 selects fx\lava and scrolls, stage 1 animates three glow textures
// and waves their colour.
class ShaderWindowTest : public ::testing::Test {
protected:
    // The order matters: the definitions and textures must be in place before the scene is made
    // from the material, and the list is filled last, once window, definitions and record all
    // exist.
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // copy_file without options fails when the target exists, so a test has to start in a
        // directory that has no dravolinth.dfo yet.
        std::filesystem::copy_file(EDITOR_RESOURCE_DIR "/dravolinth.dfo", "dravolinth.dfo");
        g_startFolder = std::filesystem::current_path().string();
        ASSERT_TRUE(g_editorCore.LoadShaderFunctions());
        g_editorCore.textureFolder = "Textures";
        WriteDefaultMapTextures("Textures");
        for (const char* name : {"fx/lava", "fx/glow1", "fx/glow2", "fx/glow3", "walls/brick", "abc", "zed", "second"}) {
            // The names carry subfolders, so the parent is created first; for "abc" that is
            // Textures itself, which already exists, and create_directories accepts that.
            std::filesystem::create_directories((std::filesystem::path("Textures") / name).parent_path());
            WriteFileBytes(std::string("Textures/") + name + ".tga",
                           MakeTgaFile({2, 0, 1, 1, 24, 0x20, "", std::string(3, '\x40')}));
        }
        WriteFileBytes("lava.mtl", SampleProceduralMaterial());
        WriteFileBytes("lava_bak.mtl", SampleProceduralMaterial());
        MakeCurrentMaterialScene(g_editorCore, *record, "lava.mtl");
        // Stops here if the material did not load as two stages, since the tests index stages 0
        // and 1 without checking.
        ASSERT_EQ(record->stageCount, 2);
        ASSERT_TRUE(window.Create(CShaderWindow::kTemplateId));
        // start-up creates the window before the definitions are read
        ASSERT_TRUE(g_editorCore.LoadShaderFunctions());
        window.FillStageList();
    }
    // Undoes the global state for the next test, the window first because it shows the scene's
    // record. The placement test has already destroyed the window itself, so this DestroyWindow
    // must also cope with a second call.
    void TearDown() override
    {
        window.DestroyWindow();
        ReleaseCurrentMaterialScene();
        g_editorCore.textureFolder.clear();
        g_startFolder.clear();
        SetResourceModule(nullptr);
    }
    // The cast is unchecked: the id must belong to a list box, as the one in Combo must belong to
    // a combo box.
    CListBox& List(int id) { return *static_cast<CListBox*>(window.GetDlgItem(id)); }
    CComboBox& Combo(int id) { return *static_cast<CComboBox*>(window.GetDlgItem(id)); }
    // Reads the lines back from the control, not from the record, so a list that was not refreshed
    // after an edit shows up as a difference.
    std::vector<std::string> Lines(int id)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < List(id).GetCount(); ++i) {
            std::string text;
            List(id).GetText(i, text);
            lines.push_back(text);
        }
        return lines;
    }
    // Calls the window's handler directly, so the effect is complete on return and the button
    // widget itself is never pressed.
    void Click(int id) { window.OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Setting the selection from code sends no notification, so the handler is called explicitly;
    // without it the fields below the list would still belong to the old line.
    void Select(int list, int line)
    {
        List(list).SetCurSel(line);
        window.OnChildNotify(static_cast<UINT>(list), LBN_SELCHANGE, nullptr, nullptr);
    }
    // The spin's up arrow (+1) or down arrow (-1), as the user presses it.
    void Arrow(int spin, int arrow)
    {
        auto* updown = dynamic_cast<UpDownWidget*>(window.GetDlgItem(spin)->GetWidget());
        ASSERT_NE(updown, nullptr);
        updown->Step(arrow);
    }
    // Uses the table row as the combo index, which holds because the chooser lists the functions
    // in row order. No notification is sent; the insert button reads the selection when it is
    // clicked.
    void ChooseFunction(const char* name) { Combo(IDC_FUNCTION).SetCurSel(ShaderRow(name)); }
    void Choose(int choice)
    {
        Combo(IDC_CHOICE).SetCurSel(choice);
        window.OnChildNotify(IDC_CHOICE, CBN_SELCHANGE, nullptr, nullptr);
    }
    void TypeInterval(const char* text)
    {
        // Setting the text alone stores nothing; the loss of focus is what makes the window read
        // the field.
        window.SetDlgItemText(IDC_INTERVAL, text);
        window.OnChildNotify(IDC_INTERVAL, EN_KILLFOCUS, nullptr, nullptr);
    }
    // lava.mtl and its backup of the hand-written stages, opened as the current material.
    void OpenHandWritten(const std::string& stages)
    {
        // The last brace opened here is that of the procedural section; it is closed after the
        // stages are appended.
        const std::string text = MaterialFileText({"#Basic Material Properties", "{", "\tDIFFUSE_MAP = PROCEDURAL_SHADER;",
                                                   "}", "#Procedural Shader", "{"}) +
                                 stages + "}";
        WriteFileBytes("lava.mtl", text);
        WriteFileBytes("lava_bak.mtl", text);
        // The scene is released while the old record still exists, and only then is the record
        // replaced. Any reference into the old record, such as a ShaderStage&, dangles after this
        // call.
        ReleaseCurrentMaterialScene();
        record = std::make_unique<MaterialRecord>();
        MakeCurrentMaterialScene(g_editorCore, *record, "lava.mtl");
        window.FillStageList();
    }
    // Insert ..., the file of that title chosen in the browse window, OK.
    void InsertTexture(const char* title)
    {
        // The calling test must have created the browse window; the assertion on its visibility
        // stops the helper otherwise.
        CBrowseImagesWindow& browse = g_browseImagesWindow;
        Click(IDC_INSERT_TEXTURE);
        ASSERT_TRUE(browse.IsWindowVisible());
        // A row is matched through its item data, which is the index into files, because the row
        // number need not be that index.
        for (int row = 0; row < browse.fileList.GetCount(); ++row)
            if (browse.files.title[browse.fileList.GetItemData(row)] == title)
                browse.fileList.SetCurSel(row);
        browse.OnOK();
        ASSERT_FALSE(browse.IsWindowVisible()) << title;
    }
    // isHidden reports the control's own state, whereas isVisible would also be false whenever the
    // parent window is not on screen.
    bool Shown(int id) { return !window.GetDlgItem(id)->GetWidget()->isHidden(); }
    std::string File() const { return ReadFileBytes("lava.mtl"); }
    // The writer's result is dereferenced unchecked, so this is only for a record the writer
    // accepts.
    std::string Written() const { return *WriteMaterialText(*record); }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // registry, the message boxes and the record.
    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    // Held by pointer so that a test can swap in an empty record before it opens another material.
    std::unique_ptr<MaterialRecord> record = std::make_unique<MaterialRecord>();
    CShaderWindow& window = g_shaderWindow;
};

} // namespace

// The text builders are called without a selection or a stored record, so the formats can be
// checked on stages put together by hand.
TEST_F(ShaderWindowTest, LineTexts)
{
    ShaderStage stage;
    stage.textureCount = 1;
    stage.textures[0].name = "tex";
    EXPECT_EQ(CShaderWindow::StageLineText(stage), "<Empty>") << "textures without operations";
    stage.operations[0].function = ShaderRow("ScaleUV");
    stage.operations[1].function = ShaderRow("ShiftUV");
    stage.operationCount = 2;
    // The first texture's name and each function's name are followed by " - ", so the line ends in
    // a separator.
    EXPECT_EQ(CShaderWindow::StageLineText(stage), "tex - ScaleUV - ShiftUV - ");
    // Only the count changes; textures[0] still holds "tex", which shows that the line goes by the
    // count and not by what the slots contain.
    stage.textureCount = 0;
    EXPECT_EQ(CShaderWindow::StageLineText(stage), "ScaleUV - ShiftUV - ");

    ShaderOperation scale;
    scale.function = ShaderRow("ScaleUV");
    scale.parameterCount = 2;
    scale.parameters[0] = 1.0f;
    scale.parameters[1] = 0.25f;
    // Parameters are printed with three decimals, so 0.25 becomes 0.250.
    EXPECT_EQ(CShaderWindow::OperationLineText(scale), "ScaleUV = 1.000, 0.250");
    ShaderOperation wave;
    wave.function = ShaderRow("WaveDiffuse");
    wave.parameterCount = 1;
    wave.parameters[0] = -0.5f;
    wave.choice = 0;
    // The text of a choice takes two steps: the function's row names its enum table, and the
    // choice is an index into that table's valueTexts.
    const ShaderEnum& channels = ShaderEnumTable[ShaderFunctionTable[wave.function].enumTable];
    EXPECT_EQ(CShaderWindow::OperationLineText(wave), "WaveDiffuse = -0.500  " + channels.valueTexts[0]);
    // With choice -1 there is no index to look up, so the kept token is shown in its place.
    wave.choice = -1;
    wave.choiceText = "DIFFUSE_XYZ";
    EXPECT_EQ(CShaderWindow::OperationLineText(wave), "WaveDiffuse = -0.500  DIFFUSE_XYZ");
}

TEST_F(ShaderWindowTest, TheListsShowTheRecord)
{
    EXPECT_EQ(Lines(IDC_STAGE_LIST),
              (std::vector<std::string>{"fx\\lava - TextureBlend - SrcBlend - DestBlend - ScrollUV - ",
                                        "fx\\glow1 - TextureBlend - SrcBlend - DestBlend - WaveDiffuse - "}));
    // Filling the list leaves the first stage selected, so the texture and operation lists already
    // have contents before any click.
    EXPECT_EQ(window.SelectedStage(), 0);
    EXPECT_EQ(Lines(IDC_TEXTURE_LIST), (std::vector<std::string>{"fx\\lava"}));
    EXPECT_EQ(window.SelectedStageTexture(), 0);
    ASSERT_EQ(Lines(IDC_OPERATION_LIST).size(), 4u);
    EXPECT_EQ(Lines(IDC_OPERATION_LIST)[3], "ScrollUV = 0.100, 0.250");
    EXPECT_FALSE(window.GetDlgItem(IDC_INTERVAL)->IsWindowEnabled()) << "one texture";
    Select(IDC_STAGE_LIST, 1);
    EXPECT_EQ(Lines(IDC_TEXTURE_LIST), (std::vector<std::string>{"fx\\glow1", "fx\\glow2", "fx\\glow3"}));
    const ShaderEnum& channels = ShaderEnumTable[ShaderFunctionTable[ShaderRow("WaveDiffuse")].enumTable];
    ASSERT_EQ(Lines(IDC_OPERATION_LIST).size(), 4u);
    EXPECT_EQ(Lines(IDC_OPERATION_LIST)[3],
              "WaveDiffuse = 0.500, 2.000, 0.250, 1.000, 0.000  " + channels.valueTexts[4]);
    EXPECT_TRUE(window.GetDlgItem(IDC_INTERVAL)->IsWindowEnabled());
    EXPECT_EQ(window.GetDlgItemText(IDC_INTERVAL), "0.500");
    // The record is changed behind the window's back, so the stage is selected again to make the
    // window look at the new count.
    record->stages[1].textureCount = 0;
    Select(IDC_STAGE_LIST, 1);
    EXPECT_FALSE(window.GetDlgItem(IDC_INTERVAL)->IsWindowEnabled()) << "no texture";

    // the function chooser lists every row in row order
    ASSERT_EQ(Combo(IDC_FUNCTION).GetCount(), g_editorCore.shaderFunctionCount);
    for (int row = 0; row < g_editorCore.shaderFunctionCount; ++row) {
        std::string text;
        Combo(IDC_FUNCTION).GetLBText(row, text);
        EXPECT_EQ(text, ShaderFunctionTable[row].name) << row;
    }
}

// The number of visible parameter fields follows the operation's parameter count, and the choice
// box depends on whether its function has an enum table.
TEST_F(ShaderWindowTest, SelectingAnOperationShowsItsFields)
{
    Select(IDC_OPERATION_LIST, 3); // ScrollUV
    EXPECT_EQ(window.SelectedOperation(), 3);
    EXPECT_TRUE(Shown(IDC_PARAMETER_1));
    EXPECT_TRUE(Shown(IDC_PARAMETER_2));
    EXPECT_FALSE(Shown(IDC_PARAMETER_3));
    EXPECT_EQ(window.GetDlgItemText(IDC_PARAMETER_1), "0.100");
    EXPECT_EQ(window.GetDlgItemText(IDC_PARAMETER_1_NAME), "Speed U");
    EXPECT_EQ(window.GetDlgItemText(IDC_PARAMETER_2_NAME), "Speed V");
    EXPECT_FALSE(Shown(IDC_CHOICE)) << "no enum table";
    Select(IDC_OPERATION_LIST, 1); // SrcBlend = ONE
    EXPECT_FALSE(Shown(IDC_PARAMETER_1));
    EXPECT_TRUE(Shown(IDC_CHOICE));
    EXPECT_TRUE(Shown(IDC_CHOICE_LABEL));
    const ShaderFunction& source = ShaderFunctionTable[ShaderRow("SrcBlend")];
    EXPECT_EQ(window.GetDlgItemText(IDC_CHOICE_LABEL), source.comboLabel);
    EXPECT_EQ(Combo(IDC_CHOICE).GetCount(), ShaderEnumTable[source.enumTable].valueCount);
    // The combo lists the enum values in table order, so its selection is the record's choice
    // without any translation.
    EXPECT_EQ(Combo(IDC_CHOICE).GetCurSel(), record->stages[0].operations[1].choice);
}

TEST_F(ShaderWindowTest, InsertingAStage)
{
    // Without a texture in stage 0, the new stage falls back to the diffuse map, here walls\brick.
    record->stages[0].textureCount = 0;
    record->maps[kMapDiffuse].name = "walls\\brick";
    record->maps[kMapDiffuse].flags = 0;
    record->maps[kMapDiffuse].image = {};
    Click(IDC_INSERT_STAGE);
    ASSERT_EQ(record->stageCount, 3);
    const ShaderStage& added = record->stages[2];
    EXPECT_EQ(added.textureCount, 1);
    EXPECT_EQ(added.textures[0].name, "walls\\brick");
    EXPECT_TRUE(added.textures[0].image) << "marked for a fresh picture, which the write took";
    ASSERT_EQ(added.operationCount, 3);
    // The default operations are the first three rows of the function table, each at its first
    // choice, so operation 1 is simply row 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(added.operations[i].function, i);
        EXPECT_EQ(added.operations[i].choice, 0);
        EXPECT_EQ(added.operations[i].parameterCount, ShaderFunctionTable[i].parameterCount);
    }
    EXPECT_EQ(window.SelectedStage(), 2);
    EXPECT_EQ(File(), Written());

    // stage 0's texture is copied when it has one
    record->stages[0].textureCount = 1;
    Click(IDC_INSERT_STAGE);
    // The name is still there to copy because zeroing the count earlier had left stage 0's slot
    // untouched.
    EXPECT_EQ(record->stages[3].textures[0].name, "fx\\lava");

    // Fills the record to its limit; the click after the loop must then be ignored and not write
    // past the last slot.
    while (record->stageCount < kMaxShaderStages)
        Click(IDC_INSERT_STAGE);
    Click(IDC_INSERT_STAGE);
    EXPECT_EQ(record->stageCount, kMaxShaderStages);
}

// A deleted stage's slot keeps its old contents; a stage inserted there
// must not write the lines the file had kept for the stage that held it.
TEST_F(ShaderWindowTest, AReusedStageSlotStartsWithoutTheOldKeptLines)
{
    std::string text = SampleProceduralMaterial();
    // Has to match the sample byte for byte, tabs and line end included, because it is searched
    // for to find the end of the second stage's operations.
    const std::string glow = "\t\tWaveDiffuse = 0.500, 2.000, 0.250, 1.000, 0.000, DIFFUSE_RGB;\r\n";
    text.insert(text.find(glow) + glow.size(), "\t\tFutureOperation = 1;\r\n");
    WriteFileBytes("lava.mtl", text);
    ReleaseCurrentMaterialScene();
    record = std::make_unique<MaterialRecord>();
    MakeCurrentMaterialScene(g_editorCore, *record, "lava.mtl");
    window.FillStageList();
    ASSERT_NE(File().find("FutureOperation"), std::string::npos);

    Select(IDC_STAGE_LIST, 1);
    Click(IDC_DELETE_STAGE);
    ASSERT_EQ(File().find("FutureOperation"), std::string::npos);
    Click(IDC_INSERT_STAGE);
    ASSERT_EQ(record->stageCount, 2);
    EXPECT_EQ(File().find("FutureOperation"), std::string::npos) << File();
    // Shows that the new stage did reach the file, so the missing line above is not just the
    // result of a write that never happened.
    EXPECT_NE(File().find("\t#Stage02"), std::string::npos) << File();
}

TEST_F(ShaderWindowTest, DeletingAndMovingStages)
{
    Select(IDC_STAGE_LIST, 1);
    Click(IDC_DELETE_STAGE);
    EXPECT_EQ(record->stageCount, 1);
    // The last stage was deleted, so its index 1 no longer exists and the selection falls back to
    // the stage before it.
    EXPECT_EQ(window.SelectedStage(), 0);
    Click(IDC_INSERT_STAGE);
    ASSERT_EQ(record->stageCount, 2);
    // The inserted stage copied fx\lava from stage 0; renaming it lets the moves below be told
    // apart.
    record->stages[1].textures[0].name = "second";
    window.FillStageList();
    Select(IDC_STAGE_LIST, 0);
    // Moving past either end of the list changes neither the order nor the selection.
    Arrow(IDC_STAGE_ORDER, +1);
    EXPECT_EQ(record->stages[0].textures[0].name, "fx\\lava") << "the first stage stays";
    Select(IDC_STAGE_LIST, 1);
    Arrow(IDC_STAGE_ORDER, -1);
    EXPECT_EQ(record->stages[1].textures[0].name, "second") << "the last stage stays";
    EXPECT_EQ(window.SelectedStage(), 1);
    Arrow(IDC_STAGE_ORDER, +1);
    EXPECT_EQ(record->stages[0].textures[0].name, "second") << "the up arrow moves the stage up";
    EXPECT_EQ(window.SelectedStage(), 0);
    EXPECT_EQ(File(), Written());
}

TEST_F(ShaderWindowTest, TexturesOfAStage)
{
    // "Insert ..." sets the interval of a stage with fewer than two textures
    record->stages[0].animationInterval = 3;
    // The browse window is not created in this test, so the click shows only what the button does
    // to the interval.
    Click(IDC_INSERT_TEXTURE);
    EXPECT_FLOAT_EQ(record->stages[0].animationInterval, 0.5f);

    Select(IDC_STAGE_LIST, 1);
    ShaderStage& stage = record->stages[1];
    stage.textures[0].name = "abc";
    stage.textures[1].name = "Zed";
    stage.textures[2].name = "Abc";
    // The sort compares characters by code, not ignoring case: 'A' (65) comes before 'Z' (90),
    // which comes before 'a' (97), giving Abc, Zed, abc.
    Click(IDC_SORT_TEXTURES);
    EXPECT_EQ(Lines(IDC_TEXTURE_LIST), (std::vector<std::string>{"Abc", "Zed", "abc"}));

    Select(IDC_TEXTURE_LIST, 2);
    Arrow(IDC_TEXTURE_ORDER, -1);
    EXPECT_EQ(Lines(IDC_TEXTURE_LIST), (std::vector<std::string>{"Abc", "Zed", "abc"})) << "the last texture stays";
    Arrow(IDC_TEXTURE_ORDER, +1); // the names were made lower case by the write after the sort
    EXPECT_EQ(Lines(IDC_TEXTURE_LIST), (std::vector<std::string>{"abc", "abc", "zed"}));
    EXPECT_EQ(window.SelectedStageTexture(), 1);

    Select(IDC_TEXTURE_LIST, 0);
    Click(IDC_DELETE_TEXTURE);
    EXPECT_EQ(stage.textureCount, 2);
    EXPECT_EQ(stage.textures[0].name, "abc");

    // a stage with 13 textures takes no more
    stage.textureCount = kMaxStageTextures;
    stage.animationInterval = 2;
    Click(IDC_INSERT_TEXTURE);
    EXPECT_FLOAT_EQ(stage.animationInterval, 2.0f);
}

// The click returns with the browse window still open, so its target can be checked before a file
// is chosen.
TEST_F(ShaderWindowTest, InsertOpensTheBrowseWindowForANewLastTexture)
{
    ASSERT_TRUE(g_browseImagesWindow.Create(IDD_BROWSEIMAGES));
    Select(IDC_STAGE_LIST, 1);
    record->stages[1].animationInterval = 2;
    Click(IDC_INSERT_TEXTURE);
    EXPECT_TRUE(g_browseImagesWindow.IsWindowVisible());
    EXPECT_EQ(g_browseImagesWindow.browseMode, kBrowseStageTexture + 1);
    // The stage has textures 0 to 2, so the new one goes to slot 3; the target entry is that slot
    // in the record itself, not a copy.
    EXPECT_EQ(g_browseImagesWindow.stageTextureIndex, 3);
    EXPECT_EQ(g_browseImagesWindow.targetEntry, &record->stages[1].textures[3]);
    EXPECT_FLOAT_EQ(record->stages[1].animationInterval, 2.0f) << "three textures keep theirs";
    // The picture loader is left to finish before the window it belongs to is destroyed.
    g_browseImagesWindow.Loader().WaitUntilIdle();
    g_browseImagesWindow.CloseWindow();
    g_browseImagesWindow.DestroyWindow();
}

namespace {

// A stage of the hand-written file: its texture line ("" for none) after
// the first operation, or before it.
std::string HandStage(int number, const std::string& textureLine, bool first)
{
    // The number is appended to "#Stage0", so it must be a single digit. The line ends are CRLF,
    // as the result is compared with the file's bytes.
    const std::string texture = textureLine.empty() ? "" : "\t\t" + textureLine + "\r\n";
    return "\t#Stage0" + std::to_string(number) + "\r\n\t{\r\n" + (first ? texture : "") +
           "\t\tTextureBlend = MODULATE;\r\n" + (first ? "" : texture) + "\t\tSrcBlend = ONE;\r\n\t\tDestBlend = ZERO;\r\n\t}\r\n";
}

// Stage n's lines of a written file.
std::string StageText(const std::string& file, int number)
{
    const std::size_t start = file.find("\t#Stage0" + std::to_string(number));
    if (start == std::string::npos)
        return "<none>";
    // Searching from start + 1 skips the stage's own header. The last stage has no header after it
    // and ends at the file's final brace, which closes the whole section and is left out.
    const std::size_t next = file.find("\t#Stage", start + 1);
    return file.substr(start, (next == std::string::npos ? file.rfind('}') : next) - start);
}

std::vector<std::string> Names(const ShaderStage& stage)
{
    // Stops at textureCount, since the slots beyond it may still hold names of deleted textures.
    std::vector<std::string> names;
    for (int t = 0; t < stage.textureCount; ++t)
        names.push_back(stage.textures[t].name);
    return names;
}

// Takes its argument by value, so the caller's names keep their case.
std::vector<std::string> Folded(std::vector<std::string> names)
{
    for (std::string& name : names)
        name = FoldCase(name);
    return names;
}

// The textures a runtime stage draws with.
std::vector<std::string> RuntimeNames(const Material& material, int stage)
{
    std::vector<std::string> names;
    // A selection is looked for first and hides an animation in the same stage; with neither, the
    // list is empty. The handles are turned back into names so that they can be compared with the
    // record.
    if (const MaterialStageOp* select = material.FindStageOp(stage, kOpSelectTexture)) {
        names.push_back(g_editorCore.GetTextureName(select->Int(1)));
    } else if (const MaterialStageOp* anim = material.FindStageOp(stage, kOpAnimTexture)) {
        // The frame handles start at argument 2, so frames 0 and 1 are Int(2) and Int(3).
        for (std::uint32_t f = 0; f < anim->frameCount; ++f)
            names.push_back(g_editorCore.GetTextureName(anim->Int(2 + static_cast<int>(f))));
    }
    return names;
}

// The device layer open on the recording backend, so that the preview's
// materials load their textures.
struct RecordedDevice {
    RecordedDevice()
    {
        // The state is reset before start-up so that nothing from an earlier test remains. A
        // constructor cannot use ASSERT, so success is kept in open for the test to check.
        g_renderDevice = RenderDeviceState{};
        open = rdInitialize() && rdSetMode(&window, 64, 64, 32, 75, 24, 8, true, 0x40);
    }
    ~RecordedDevice()
    {
        // Members are destroyed after this body has run, so the backend and the window still exist
        // during the shutdown.
        rdShutdown();
        g_renderDevice = RenderDeviceState{};
    }
    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(64, 64);
    bool open = false;
};

} // namespace

// Each texture line a hand-written stage may have, its textures edited in
// this window and chosen in the browse window: the file, a reading of it
// and the preview's material have the textures shown; a stage back to the
// textures it was read with, and the stage nobody edited, keep the file's
// lines as they stand.
TEST_F(ShaderWindowTest, EditedStageTexturesAreWrittenWhateverTheFileHad)
{
    // An edited stage writes one texture as SelectTexture and several as AnimTexture with the
    // interval in front. A single selected texture gets 0.500 when a second one is added, while a
    // one-frame animation keeps its 0.25, written as 0.250. The name past a selection is dropped
    // by the edit.
    const struct {
        const char* form;
        const char* line;  // as written, "" for none
        const char* added; // abc inserted
        const char* two;   // abc and zed inserted, the interval 0.75 typed
        const char* moved; // the first texture moved down
    } cases[] = {
        {"no texture line", "", "SelectTexture = abc;", "AnimTexture = 0.750, abc, zed;", "AnimTexture = 0.750, zed, abc;"},
        {"light texture", "LightTexture;", "SelectTexture = abc;", "AnimTexture = 0.750, abc, zed;",
         "AnimTexture = 0.750, zed, abc;"},
        {"one texture", "SelectTexture = fx\\lava;", "AnimTexture = 0.500, fx\\lava, abc;",
         "AnimTexture = 0.750, fx\\lava, abc, zed;", "AnimTexture = 0.750, abc, fx\\lava, zed;"},
        {"one texture and a name past it", "SelectTexture = fx\\lava, extra;", "AnimTexture = 0.500, fx\\lava, abc;",
         "AnimTexture = 0.750, fx\\lava, abc, zed;", "AnimTexture = 0.750, abc, fx\\lava, zed;"},
        {"animation without frames", "AnimTexture = 0.25;", "SelectTexture = abc;", "AnimTexture = 0.750, abc, zed;",
         "AnimTexture = 0.750, zed, abc;"},
        {"animation of one frame", "AnimTexture = 0.25, Fx\\Glow1;", "AnimTexture = 0.250, fx\\glow1, abc;",
         "AnimTexture = 0.750, fx\\glow1, abc, zed;", "AnimTexture = 0.750, abc, fx\\glow1, zed;"},
        {"animation", "AnimTexture = 0.250, fx\\glow1, fx\\glow2;", "AnimTexture = 0.250, fx\\glow1, fx\\glow2, abc;",
         "AnimTexture = 0.750, fx\\glow1, fx\\glow2, abc, zed;", "AnimTexture = 0.750, fx\\glow2, fx\\glow1, abc, zed;"},
    };
    const RecordedDevice device;
    ASSERT_TRUE(device.open);
    CBrowseImagesWindow& browse = g_browseImagesWindow;
    ASSERT_TRUE(browse.Create(IDD_BROWSEIMAGES));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Both stages start the same; only stage 1 is edited, so stage 2 shows whether an edit
        // disturbs its neighbour.
        OpenHandWritten(HandStage(1, c.line, false) + HandStage(2, c.line, false));
        // Taken anew for each case, because opening the material has just replaced the record.
        const ShaderStage& stage = record->stages[0];
        // Checks one state from four sides: the file, the window's list, the runtime material and
        // a fresh reading of the file.
        const auto expect = [&](const std::string& line, const char* step) {
            SCOPED_TRACE(step);
            const std::string file = File();
            // A texture line is replaced where it stood, but a stage that had none gets the new
            // one at the front: for the first case, "SelectTexture = abc;" comes before
            // TextureBlend.
            EXPECT_EQ(StageText(file, 1), HandStage(1, line, !c.line[0] && !line.empty())) << file;
            EXPECT_EQ(StageText(file, 2), HandStage(2, c.line, false));
            // the window shows what the preview draws, each texture with its handle there
            const Material& runtime = *SceneObjectTable.records[0].runtimeMaterial;
            EXPECT_EQ(Lines(IDC_TEXTURE_LIST), Names(stage));
            // A name such as Fx\Glow1 keeps its case in the record until the stage is written,
            // while the runtime material has it in lower case, so the record's names are folded
            // first.
            EXPECT_EQ(RuntimeNames(runtime, 0), Folded(Names(stage)));
            for (int t = 0; t < stage.textureCount; ++t) {
                const TextureEntry& entry = stage.textures[t];
                EXPECT_EQ(g_editorCore.GetTextureName(entry.textureHandle), FoldCase(entry.name)) << t;
            }
            if (line == c.line)
                return; // what the record does not model stays unread
            MaterialRecord back;
            ReadMaterialText(file, runtime.properties, true, back);
            EXPECT_EQ(Names(back.stages[0]), Names(stage));
            // The interval is written only with two or more textures; with fewer there is nothing
            // to read back.
            if (stage.textureCount > 1) {
                EXPECT_FLOAT_EQ(back.stages[0].animationInterval, stage.animationInterval);
            }
            // Compared without folding this time, since writing an edited stage has put the
            // record's names in lower case too.
            EXPECT_EQ(RuntimeNames(runtime, 0), Names(stage));
        };
        expect(c.line, "opened");
        Click(IDC_INSERT_TEXTURE);
        // The click can already change the stage's interval before a file is chosen, so a
        // cancelled insert must still leave the file's line alone.
        browse.OnCancel();
        expect(c.line, "insert cancelled");
        InsertTexture("abc");
        expect(c.added, "abc inserted");
        // The inserted texture is the last one. Deleting it restores the textures that were read,
        // and the original line returns in full, for example "SelectTexture = fx\lava, extra;"
        // with its second name.
        Select(IDC_TEXTURE_LIST, stage.textureCount - 1);
        Click(IDC_DELETE_TEXTURE);
        expect(c.line, "abc deleted");
        InsertTexture("abc");
        InsertTexture("zed");
        TypeInterval("0.75");
        expect(c.two, "abc and zed inserted");
        Select(IDC_TEXTURE_LIST, 0);
        Arrow(IDC_TEXTURE_ORDER, -1);
        expect(c.moved, "moved");
        // Copied before the reload, because stage refers to the record that the reload fills
        // again.
        const std::vector<std::string> shown = Names(stage);
        ASSERT_TRUE(g_editorCore.ReloadCurrentMaterial());
        EXPECT_EQ(Names(stage), shown) << "reloaded";
        EXPECT_FLOAT_EQ(stage.animationInterval, 0.75f) << "reloaded";
        window.FillStageList();
        expect(c.moved, "reloaded");
        while (stage.textureCount > 0) {
            Select(IDC_TEXTURE_LIST, 0);
            Click(IDC_DELETE_TEXTURE);
        }
        // An edited stage without textures is written as LightTexture, even when the file had no
        // texture line at all.
        expect("LightTexture;", "all deleted");
    }
    browse.Loader().WaitUntilIdle();
    browse.DestroyWindow();
}

// A stage of two texture lines, one before its operations and one after
// them: the window shows the one the preview draws. Edited, the stage writes
// one texture line in that one's place, which the preview and a reading
// take; back to the textures it was read with, and in the stage nobody
// edited, both lines stand as written.
TEST_F(ShaderWindowTest, AnEditedStageWritesOneTextureLine)
{
    // In these cases the first of two lines of the same kind is the one shown, and a selection is
    // shown over an animation or LightTexture. secondShown tells which line's place the edited
    // stage must write to.
    const struct {
        const char* form;
        const char* first;
        const char* second;
        std::vector<std::string> shown;
        bool secondShown;
        const char* added; // abc inserted
    } cases[] = {
        {"two selections", "SelectTexture = sa;", "SelectTexture = sb;", {"sa"}, false, "AnimTexture = 0.500, sa, abc;"},
        {"an animation and a selection", "AnimTexture = 0.5, a1, a2;", "SelectTexture = sb;", {"sb"}, true,
         "AnimTexture = 0.500, sb, abc;"},
        {"two animations", "AnimTexture = 0.250, a1, a2;", "AnimTexture = 0.5, b1, b2;", {"a1", "a2"}, false,
         "AnimTexture = 0.250, a1, a2, abc;"},
        {"an animation of one frame and another", "AnimTexture = 0.25, a1;", "AnimTexture = 0.5, b1, b2;", {"a1"},
         false, "AnimTexture = 0.250, a1, abc;"},
        {"light and a selection", "LightTexture;", "SelectTexture = sb;", {"sb"}, true, "AnimTexture = 0.500, sb, abc;"},
    };
    for (const char* name : {"sa", "sb", "a1", "a2", "b1", "b2"})
        WriteFileBytes(std::string("Textures/") + name + ".tga",
                       MakeTgaFile({2, 0, 1, 1, 24, 0x20, "", std::string(3, '\x40')}));
    const RecordedDevice device;
    ASSERT_TRUE(device.open);
    ASSERT_TRUE(g_browseImagesWindow.Create(IDD_BROWSEIMAGES));
    // Unlike HandStage this has two places for a texture line, before and after the operations; an
    // empty text leaves its place out.
    const auto stageOf = [](int number, const std::string& first, const std::string& second) {
        const auto line = [](const std::string& text) { return text.empty() ? text : "\t\t" + text + "\r\n"; };
        return "\t#Stage0" + std::to_string(number) + "\r\n\t{\r\n" + line(first) +
               "\t\tTextureBlend = MODULATE;\r\n\t\tSrcBlend = ONE;\r\n\t\tDestBlend = ZERO;\r\n" + line(second) +
               "\t}\r\n";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        OpenHandWritten(stageOf(1, c.first, c.second) + stageOf(2, c.first, c.second));
        const ShaderStage& stage = record->stages[0];
        // Fetches the material from the scene at every call, so no reference is held across an
        // edit that may replace it.
        const auto runtime = [] { return RuntimeNames(*SceneObjectTable.records[0].runtimeMaterial, 0); };
        EXPECT_EQ(Lines(IDC_TEXTURE_LIST), c.shown);
        EXPECT_EQ(runtime(), c.shown);
        EXPECT_EQ(StageText(File(), 1), stageOf(1, c.first, c.second));

        InsertTexture("abc");
        std::vector<std::string> added = c.shown;
        added.push_back("abc");
        const std::string file = File();
        // The merged line takes the place of the line that was shown, and the other one
        // disappears: for the animation and selection, only the place after the operations is
        // filled.
        EXPECT_EQ(StageText(file, 1), c.secondShown ? stageOf(1, "", c.added) : stageOf(1, c.added, ""));
        EXPECT_EQ(StageText(file, 2), stageOf(2, c.first, c.second));
        EXPECT_EQ(runtime(), added);
        MaterialRecord back;
        ReadMaterialText(file, SceneObjectTable.records[0].runtimeMaterial->properties, true, back);
        EXPECT_EQ(Names(back.stages[0]), added);

        Select(IDC_TEXTURE_LIST, stage.textureCount - 1);
        Click(IDC_DELETE_TEXTURE);
        EXPECT_EQ(StageText(File(), 1), stageOf(1, c.first, c.second)) << "back to the textures read";
        EXPECT_EQ(runtime(), c.shown);
    }
    g_browseImagesWindow.Loader().WaitUntilIdle();
    g_browseImagesWindow.DestroyWindow();
}

TEST_F(ShaderWindowTest, TheIntervalIsStoredAtFocusLoss)
{
    // This stage has three textures, so its interval field is enabled.
    Select(IDC_STAGE_LIST, 1);
    const struct {
        const char* typed;
        // Text that is no number, infinity and a value beyond double's range such as 1e400 are all
        // stored as 0, while a negative number is kept as typed.
        float stored;
    } cases[] = {{"0.125", 0.125f}, {"inf", 0.0f}, {"abc", 0.0f}, {"-2", -2.0f}, {"1e400", 0.0f}};
    for (const auto& c : cases) {
        TypeInterval(c.typed);
        EXPECT_FLOAT_EQ(record->stages[1].animationInterval, c.stored) << c.typed;
        EXPECT_EQ(File(), Written()) << c.typed;
    }
}

TEST_F(ShaderWindowTest, InsertingUpdatingAndChoosingOperations)
{
    ChooseFunction("WaveDiffuse");
    Click(IDC_INSERT_OPERATION);
    ShaderStage& stage = record->stages[0];
    // The new operation is appended to lava's four and selected, so it is number 4.
    ASSERT_EQ(stage.operationCount, 5);
    EXPECT_EQ(window.SelectedOperation(), 4);
    const ShaderFunction& wave = ShaderFunctionTable[ShaderRow("WaveDiffuse")];
    // Listed one by one so that the test does not depend on the control ids being consecutive.
    const int editIds[8] = {IDC_PARAMETER_1, IDC_PARAMETER_2, IDC_PARAMETER_3, IDC_PARAMETER_4,
                            IDC_PARAMETER_5, IDC_PARAMETER_6, IDC_PARAMETER_7, IDC_PARAMETER_8};
    for (int k = 0; k < wave.parameterCount; ++k)
        EXPECT_EQ(window.GetDlgItemText(editIds[k]), "0.000") << k;
    EXPECT_EQ(Lines(IDC_OPERATION_LIST)[4], "WaveDiffuse = 0.000, 0.000, 0.000, 0.000, 0.000  " +
                                  ShaderEnumTable[wave.enumTable].valueTexts[0]);
    EXPECT_EQ(Combo(IDC_CHOICE).GetCurSel(), 0);

    // The fields reach the record only when the update button is clicked; "abc" then counts as 0.
    window.SetDlgItemText(IDC_PARAMETER_1, "abc");
    window.SetDlgItemText(IDC_PARAMETER_2, "2.5");
    Click(IDC_UPDATE_PARAMETERS);
    EXPECT_FLOAT_EQ(stage.operations[4].parameters[0], 0.0f);
    EXPECT_FLOAT_EQ(stage.operations[4].parameters[1], 2.5f);
    EXPECT_EQ(window.SelectedOperation(), 4);

    // A choice is stored at once, without the update button.
    Choose(2);
    EXPECT_EQ(stage.operations[4].choice, 2);
    EXPECT_EQ(window.SelectedOperation(), 4);
    EXPECT_EQ(File(), Written());

    Arrow(IDC_OPERATION_ORDER, +1);
    EXPECT_EQ(stage.operations[3].function, ShaderRow("WaveDiffuse"));
    EXPECT_EQ(window.SelectedOperation(), 3);

    // A stage takes 49 operations; the click after the loop must leave the count there.
    while (stage.operationCount < 49)
        Click(IDC_INSERT_OPERATION);
    Click(IDC_INSERT_OPERATION);
    EXPECT_EQ(stage.operationCount, 49);
}

// Each operation's parameter names, choice label and choices, as shown for
// a new operation of every function the definitions offer. The closing
// divider is never shown.
TEST_F(ShaderWindowTest, EveryOperationsTextsFitTheirControls)
{
    const auto clipped = [this] {
        // Each entry is the control's id and its text joined by ": ", so the divider's entry is
        // built in the same form to remove it.
        std::vector<std::string> texts = ClippedControlTexts(*window.GetWidget());
        std::erase(texts, std::to_string(IDC_SHADER_DIVIDER_END) + ": --- Divider ---");
        return texts;
    };
    EXPECT_THAT(clipped(), ::testing::IsEmpty());
    for (int row = 0; row < g_editorCore.shaderFunctionCount; ++row) {
        SCOPED_TRACE(ShaderFunctionTable[row].name);
        Combo(IDC_FUNCTION).SetCurSel(row);
        // The operation is deleted again after the check, so every function is tried on the same
        // stage and the operation limit is never reached.
        Click(IDC_INSERT_OPERATION);
        EXPECT_THAT(clipped(), ::testing::IsEmpty());
        Click(IDC_DELETE_OPERATION);
    }
}

TEST_F(ShaderWindowTest, AChoiceTheTableLacksShowsTheKeptToken)
{
    ShaderOperation& blend = record->stages[0].operations[0];
    blend.choice = -1;
    blend.choiceText = "OVERLAY";
    window.FillStageList();
    // There are no parameters after "= ", and the two spaces before the choice remain, which makes
    // three in a row.
    EXPECT_EQ(Lines(IDC_OPERATION_LIST)[0], "TextureBlend =   OVERLAY");
    Select(IDC_OPERATION_LIST, 0);
    EXPECT_TRUE(Shown(IDC_CHOICE));
    // No entry is selected, so the box does not suggest a value the record does not have.
    EXPECT_EQ(Combo(IDC_CHOICE).GetCurSel(), -1);
}

// Every command, a selection and the interval leave the file as the writer
// gives the record.
TEST_F(ShaderWindowTest, EachCommandWritesTheFile)
{
    // The commands run in this order on one record, each building on the selection the last one
    // left. The operation deleted near the end is the ScaleUV just inserted and moved, so the
    // blend operations stay complete and the shader remains valid.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"insert stage", [&] { Click(IDC_INSERT_STAGE); }},
        {"select stage", [&] { Select(IDC_STAGE_LIST, 1); }},
        {"move stage", [&] { Arrow(IDC_STAGE_ORDER, +1); }},
        {"select texture", [&] { Select(IDC_TEXTURE_LIST, 0); }},
        {"sort textures", [&] { Click(IDC_SORT_TEXTURES); }},
        {"move texture", [&] { Arrow(IDC_TEXTURE_ORDER, -1); }},
        {"delete texture", [&] { Click(IDC_DELETE_TEXTURE); }},
        {"interval", [&] { TypeInterval("0.75"); }},
        {"select operation", [&] { Select(IDC_OPERATION_LIST, 1); }},
        {"choose value", [&] { Choose(0); }},
        {"update", [&] { Click(IDC_UPDATE_PARAMETERS); }},
        {"insert operation",
         [&] {
             ChooseFunction("ScaleUV");
             Click(IDC_INSERT_OPERATION);
         }},
        {"move operation", [&] { Arrow(IDC_OPERATION_ORDER, +1); }},
        {"delete operation", [&] { Click(IDC_DELETE_OPERATION); }},
        {"delete stage", [&] { Click(IDC_DELETE_STAGE); }},
    };
    for (const auto& [name, command] : commands) {
        // as if the editor had written it: a file changed outside is reloaded instead
        WriteFileBytes("lava.mtl", "stale");
        record->fileBytes = "stale";
        command();
        // The file held "stale" before the command, so equality here can only come from a write
        // the command made.
        EXPECT_EQ(File(), Written()) << name;
        EXPECT_EQ(window.GetWindowText(), "Shaders") << name;
    }
}

TEST_F(ShaderWindowTest, AnInvalidShaderKeepsTheFileUntilItIsRepaired)
{
    const std::string before = File();
    Select(IDC_OPERATION_LIST, 2); // DestBlend
    Click(IDC_DELETE_OPERATION);
    // The record takes the deletion even though the file does not: the two differ until the shader
    // is valid again, and the title warns of it.
    EXPECT_EQ(record->stages[0].operationCount, 3);
    EXPECT_EQ(window.GetWindowText(), "!!! WRONG PARAMETERS FOR SHADER !!!");
    EXPECT_EQ(File(), before);
    ChooseFunction("DestBlend");
    // The new DestBlend goes to the end, after ScrollUV, so a valid shader needs it to be present
    // but not in its old place.
    Click(IDC_INSERT_OPERATION);
    EXPECT_EQ(window.GetWindowText(), "Shaders");
    EXPECT_EQ(File(), Written());
}

TEST_F(ShaderWindowTest, EnterAndEscapeChangeNothing)
{
    const std::string before = File();
    // In a dialog these keys normally mean OK and Cancel and would close it. They are sent to the
    // widget, so its real key handling is tested.
    QTest::keyClick(window.GetWidget(), Qt::Key_Return);
    QTest::keyClick(window.GetWidget(), Qt::Key_Escape);
    EXPECT_TRUE(window.IsWindow());
    EXPECT_EQ(File(), before);
}

TEST_F(ShaderWindowTest, TheSectionsFoldAndTheContentScrolls)
{
    ASSERT_EQ(window.Panel().SectionCount(), 5) << "four dividers and the closing section";
    const char* names[] = {"Stages", "Textures", "Operations", "End"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window.Panel().Section(i).name, names[i]);

    window.GetWidget()->resize(window.GetWidget()->width(), 300);
    window.UpdateLayout();
    // The part of the content that does not fit into the height of 300; it must be positive or
    // there would be nothing to scroll.
    const int overflow = window.Panel().ContentHeight() - 300;
    ASSERT_GT(overflow, 0);
    // The maximum is 100 more than the overflow: content of 500 gives an overflow of 200 and a
    // maximum of 300.
    EXPECT_EQ(window.Scroll().Maximum(), 100 + overflow);
    window.OnVScroll(SB_PAGEDOWN, 0, nullptr);
    // A page is 100, but the position stops at the overflow, so with an overflow of 60 it would be
    // 60.
    EXPECT_EQ(window.Scroll().Position(), std::min(100, overflow));

    // Read before the click, since folding the section changes its height.
    const int stages = window.Panel().Section(0).height;
    Click(IDC_SHADER_DIVIDER_STAGES);
    EXPECT_EQ(window.Scroll().Position(), 0) << "a toggle lays out from the top";
    // Folding takes the section's height off the overflow, which does not go below 0: an overflow
    // of 200 less a height of 150 leaves a maximum of 150.
    EXPECT_EQ(window.Scroll().Maximum(), 100 + std::max(0, overflow - stages));
}

TEST_F(ShaderWindowTest, DestroyingStoresThePlacementAsVisible)
{
    // Hidden first, so that a stored 1 cannot come from the window's state at that moment.
    window.ShowWindow(SW_HIDE);
    window.DestroyWindow();
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Brakmoor\\Dravolinth2000\\ShaderWindow"));
    // Starts at 0, so a query that fills in nothing cannot pass as visible; the 4 expected below
    // is the size of a DWORD.
    DWORD visible = 0;
    EXPECT_EQ(key.QueryValue("visible", &visible, sizeof visible), 4u);
    EXPECT_EQ(visible, 1u);
}
