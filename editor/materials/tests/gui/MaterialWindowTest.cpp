/*
 * Drives the material window through its controls and checks that the record, the shown texts and
 * brick.mtl agree afterwards. The fixture puts a small material with its textures and backup on
 * disk, makes it the current scene and opens the window on it. Tests then type, click, spin,
 * scroll or send Qt events, and compare the file with what the record would be written as. Typed
 * values reach the record at once but the file when the edit loses the focus, so the order of
 * typing and focus loss matters. The window, the editor core and other windows are globals shared
 * by the tests, so whatever a test changes there has to be put back.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/tests/CurrentMaterialScene.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "foundation/RegistryKey.h"
#include "foundation/TextScript.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/MessageBox.h"
#include "render/MaterialCache.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/FileSizeLimit.h"
#include "testing/MaterialFixture.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include "EditorResources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The numbers are deliberately not in the editor's own format: it writes 0.5 as 0.50. Once the
// editor has written the file, its text therefore differs from this one even where the values are
// the same.
const std::string kBrick = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.5;",
                                             "\tBUMP_SCALE = 0.3;", "\tSPECULAR_POWER = 16;",
                                             "\tDIFFUSE_MAP = walls\\brick;", "\tBUMP_MAP = walls\\brick_bump;",
                                             "\tGLOSS_MAP = walls\\brick_gloss;", "}"});
// brick.mtl as another program saved it.
const std::string kBrickSavedOutside =
    MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.75;", "\tBUMP_SCALE = 0.1;",
                      "\tSPECULAR_POWER = 8;", "\tDIFFUSE_MAP = walls\\brick;", "\tBUMP_MAP = walls\\brick_bump;",
                      "\tGLOSS_MAP = walls\\brick_gloss;", "}"});

// An environment variable set for the lifetime, then put back.
class ScopedVariable {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the string
    // literals used below do.
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid after the environment changes.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // A variable that was not set before is removed again rather than left empty, since
        // programs can tell the two apart.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back a second time, possibly over a later change.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    // Empty when the variable did not exist, which is different from holding an empty string.
    std::optional<std::string> old_;
};

// The material window over one object whose material is brick.mtl beside
// its backup.
class MaterialWindowTest : public ::testing::Test {
protected:
    // The order matters: the application must exist before any widget, the resource module before
    // the window is created from its template, and the files and the scene before the refresh that
    // shows them. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        TextScript script(EDITOR_RESOURCE_DIR "/dravolinth.dfo");
        ReadShaderFunctions(script, g_editorCore.shaderFunctionCount, g_editorCore.shaderEnumCount);
        g_editorCore.textureFolder = "Textures";
        WriteDefaultMapTextures("Textures");
        std::filesystem::create_directories("Textures/walls");
        // Gives each map named in kBrick a picture of one pixel, so the names lead to real files.
        for (const char* name : {"brick", "brick_bump", "brick_gloss"})
            WriteFileBytes(std::string("Textures/walls/") + name + ".tga",
                           MakeTgaFile({2, 0, 1, 1, 24, 0x20, "", std::string(3, '\x40')}));
        WriteFileBytes("brick.mtl", kBrick);
        // The backup starts equal to the file, so a revert has the original values to go back to.
        WriteFileBytes("brick_bak.mtl", kBrick);
        MakeCurrentMaterialScene(g_editorCore, *record, "brick.mtl");
        ASSERT_TRUE(window.Create(CMaterialWindow::kTemplateId));
        // The refresh also writes the record back, so from here on brick.mtl may hold the editor's
        // format instead of the exact text of kBrick. Tests that need a baseline therefore read
        // the file again.
        window.UpdateFromMaterial();
    }
    // The window goes first, while the scene, the record and the temporary registry that takes its
    // placement are still there. The fixture's members are destroyed only after this returns.
    void TearDown() override
    {
        window.DestroyWindow();
        ReleaseCurrentMaterialScene();
        g_editorCore.textureFolder.clear();
        SetResourceModule(nullptr);
    }
    std::string Text(int id) const { return window.GetDlgItemText(id); }
    // Sends the notification alone and does not toggle the button. For a check box or map button a
    // test sets the check state itself before calling this.
    void Click(int id) { window.OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Reports the loss of focus without moving any real focus, which is enough to trigger the
    // write of a typed value.
    void LoseFocus(int id) { window.OnChildNotify(static_cast<UINT>(id), EN_KILLFOCUS, nullptr, nullptr); }
    // Steps the spin control's own widget, so the value takes the path of a real arrow click. The
    // assertion leaves this helper only; the calling test goes on after a failure.
    void Spin(int id, int delta, int times = 1)
    {
        auto* updown = dynamic_cast<UpDownWidget*>(window.GetDlgItem(id)->GetWidget());
        ASSERT_NE(updown, nullptr);
        for (int i = 0; i < times; ++i)
            updown->Step(delta);
    }
    std::string File() const { return ReadFileBytes("brick.mtl"); }
    // The text the record would be saved as right now. File() == Written() thus means that the
    // last change has reached the disk and nothing is waiting to be written. The result is
    // dereferenced unchecked, so the record must be one that can be written.
    std::string Written() const { return *WriteMaterialText(*record); }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    // Held by pointer so that a test can put a fresh record in its place; the scene refers to the
    // record, so it has to be released before that.
    std::unique_ptr<MaterialRecord> record = std::make_unique<MaterialRecord>();
    // The one global window, not a window per test, which is why SetUp creates it and TearDown
    // destroys it.
    CMaterialWindow& window = g_materialWindow;
};

} // namespace

TEST_F(MaterialWindowTest, TheRefreshShowsTheRecord)
{
    EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "0.50");
    EXPECT_EQ(Text(IDC_BUMP_SCALE), "0.30");
    EXPECT_EQ(Text(IDC_SPECULAR_POWER), "16");
    EXPECT_EQ(Text(IDC_DIFFUSE_MAP), "walls\\brick");
    EXPECT_EQ(Text(IDC_BUMP_MAP), "walls\\brick_bump");
    EXPECT_EQ(Text(IDC_GLOSS_MAP), "walls\\brick_gloss");
    // A procedural material shows a fixed label on the diffuse button in place of the map's name,
    // and the check box follows the same field.
    record->procedural = 1;
    window.UpdateFromMaterial();
    EXPECT_EQ(Text(IDC_DIFFUSE_MAP), "<Procedural Shader>");
    EXPECT_EQ(window.IsDlgButtonChecked(IDC_PROCEDURAL_SHADER), 1u);
}

// A map button shows its texture's name with '/'; the record and the button's
// window text keep the name as the material file has it.
TEST_F(MaterialWindowTest, TheMapButtonsShowTheNamesWithSlashes)
{
    record->maps[kMapBump].name = "\\common\\default_bump"; // the one-directory form
    window.UpdateFromMaterial();
    // Reads the caption Qt draws, whereas Text() reads the window text; the two differ in their
    // slashes.
    auto shown = [&](int id) {
        return qobject_cast<QAbstractButton*>(window.GetDlgItem(id)->GetWidget())->text().toStdString();
    };
    EXPECT_EQ(shown(IDC_DIFFUSE_MAP), "walls/brick");
    EXPECT_EQ(shown(IDC_BUMP_MAP), "/common/default_bump");
    EXPECT_EQ(shown(IDC_GLOSS_MAP), "walls/brick_gloss");
    EXPECT_EQ(Text(IDC_BUMP_MAP), "\\common\\default_bump");
    EXPECT_EQ(record->maps[kMapBump].name, "\\common\\default_bump");
}

// Covers the two ways a typed value reaches the file. A value that has to be clamped is corrected
// in the field and written immediately, while a value in range waits for the edit to lose the
// focus.
TEST_F(MaterialWindowTest, TypedValuesAreClampedStoredAndWritten)
{
    // out of range: shown and written clamped at once
    window.SetDlgItemText(IDC_AMBIENT_INTENSITY, "2");
    EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "1.00");
    EXPECT_FLOAT_EQ(record->ambientIntensity, 1.0f);
    EXPECT_EQ(File(), Written());

    // in range: stored at once, shown as typed and written when the edit
    // loses the focus
    const std::string before = File();
    window.SetDlgItemText(IDC_SPECULAR_INTENSITY, "0.5");
    EXPECT_FLOAT_EQ(record->specularIntensity, 0.5f);
    EXPECT_EQ(File(), before);
    EXPECT_EQ(Text(IDC_SPECULAR_INTENSITY), "0.5");
    // Losing the focus does two things: it reformats the field to two decimals, 0.5 to 0.50, and
    // writes the file.
    LoseFocus(IDC_SPECULAR_INTENSITY);
    EXPECT_EQ(Text(IDC_SPECULAR_INTENSITY), "0.50");
    EXPECT_EQ(File(), Written());
    EXPECT_NE(File(), before);

    struct Case {
        int edit;
        const char* typed;
        // A pointer to the member lets one loop check a different field of the record for each
        // row.
        float MaterialRecord::*field;
        float stored;
    };
    // The leading number counts and is then clamped: "abc" has none and gives 0, "0.25xyz" gives
    // 0.25, -1 rises to 0 and 40 falls to 16. "nan" must end as 0 as well; a NaN compares false
    // with both limits, so a clamp made of comparisons alone would let it through.
    const Case cases[] = {
        {IDC_BUMP_SCALE, "abc", &MaterialRecord::bumpScale, 0.0f},
        {IDC_BUMP_SCALE, "0.25xyz", &MaterialRecord::bumpScale, 0.25f},
        {IDC_REFLECTION_INTENSITY, "-1", &MaterialRecord::reflectionIntensity, 0.0f},
        {IDC_SPECULAR_POWER, "40", &MaterialRecord::specularPower, 16.0f},
        {IDC_FORCE_TEXTURE_DETAIL, "2", &MaterialRecord::forcedTextureDetail, 2.0f},
        {IDC_AMBIENT_INTENSITY, "0.123456789012345678", &MaterialRecord::ambientIntensity, 0.12345678901234f},
        {IDC_AMBIENT_INTENSITY, "nan", &MaterialRecord::ambientIntensity, 0.0f},
    };
    for (const Case& c : cases) {
        window.SetDlgItemText(c.edit, c.typed);
        EXPECT_FLOAT_EQ((*record).*c.field, c.stored) << c.typed;
    }
}

// Keys typed into the real edit, as a person types them, while the file
// cannot be written: nothing is written (and nothing told) until the edit
// loses the focus; then the failure is told once, and the record and the
// field keep the whole typed number. The box takes the focus as a real one
// does, so a box shown during the typing would take the keys after it.
TEST_F(MaterialWindowTest, ATypedValueIsWrittenWhenTheEditLosesTheFocusAndAFailureIsToldAfterTheTyping)
{
    QWidget* widget = window.GetWidget();
    window.ShowWindow(SW_SHOW);
    widget->activateWindow();
    QApplication::processEvents();
    QWidget* edit = window.GetDlgItem(IDC_AMBIENT_INTENSITY)->GetWidget();
    edit->setFocus();
    // Without the real focus the keys below would go to another widget and the test would prove
    // nothing.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QLineEdit box; // stands in for the message box's window
    // Sends the key to whichever widget has the focus at that moment, not to the edit by name. If
    // a box came up while typing, the remaining keys would land in it, as they would for a person.
    const auto typeKey = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const std::string before = File();
    // Starts from zero so that the count of 1 below can only come from the typing.
    g_editorCore.materialsChanged = 0; // as saved
    boxes.Answer(IDOK, [&box] {
        box.show();
        box.activateWindow();
        box.setFocus();
        QApplication::processEvents();
    });
    {
        // A limit of 16 bytes is too small for the material, so its write fails with EFBIG. The
        // limit ends with this block, which is what gives the later write its room again.
        FileSizeLimit full(16);
        // Selects the old "0.50" so that the first digit replaces it instead of being added to it.
        typeKey(Qt::Key_A, Qt::ControlModifier);
        // The record follows the keys and ends at 0.33. Return is part of the run to show that it
        // neither writes the file nor brings up the box.
        for (const Qt::Key key : {Qt::Key_0, Qt::Key_Period, Qt::Key_3, Qt::Key_3, Qt::Key_Return})
            typeKey(key);
        EXPECT_TRUE(boxes.Shown().empty()) << "told while typing";
        EXPECT_EQ(File(), before) << "written while typing";
        EXPECT_FLOAT_EQ(record->ambientIntensity, 0.33f);
        EXPECT_EQ(g_editorCore.materialsChanged, 1) << "a value in the record only is a change to ask about";
        // Has to happen inside the block: this is the focus loss whose write must fail.
        typeKey(Qt::Key_Tab);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Material file \"brick.mtl\" could not be written: " +
                                         std::string(std::strerror(EFBIG)));
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.33f);
    EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "0.33");
    EXPECT_EQ(File(), before);
    EXPECT_EQ(g_editorCore.materialsChanged, 1);

    // with room again, the next time the edit loses the focus writes it
    box.hide();
    widget->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // Nothing is typed this time. Leaving the edit is enough to write the value that has been
    // waiting since the failure.
    typeKey(Qt::Key_Tab);
    EXPECT_EQ(File(), Written());
    EXPECT_NE(File().find("AMBIENT_INTENSITY = 0.33;"), std::string::npos) << File();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The counter belongs to the global core, so it is cleared for the tests that follow.
    g_editorCore.materialsChanged = 0;
}

// Checks the size of a step and both ends of the range, with the shown text and the file following
// along.
TEST_F(MaterialWindowTest, SpinStepsMoveTheValueWithinItsRange)
{
    struct Case {
        int spin;
        int edit;
        float MaterialRecord::*field;
        float start;
        int delta;
        int steps;
        const char* shown;
    };
    // A step is 0.01 for the intensities and the bump scale, and 1 for the power and the detail.
    // So 0.3 goes up to 0.31, and two steps down from 3 give 1. At the limits the value stays put:
    // 16 remains 16, 0 remains 0.00, and 150 steps up from 0 would make 1.50 but stop at 1.00.
    const Case cases[] = {
        {IDC_SPECULAR_POWER_SPIN, IDC_SPECULAR_POWER, &MaterialRecord::specularPower, 16, +1, 1, "16"},
        {IDC_BUMP_SCALE_SPIN, IDC_BUMP_SCALE, &MaterialRecord::bumpScale, 0, -1, 1, "0.00"},
        {IDC_BUMP_SCALE_SPIN, IDC_BUMP_SCALE, &MaterialRecord::bumpScale, 0.3f, +1, 1, "0.31"},
        {IDC_AMBIENT_INTENSITY_SPIN, IDC_AMBIENT_INTENSITY, &MaterialRecord::ambientIntensity, 0, +1, 150, "1.00"},
        {IDC_FORCE_TEXTURE_DETAIL_SPIN, IDC_FORCE_TEXTURE_DETAIL, &MaterialRecord::forcedTextureDetail, 3, -1, 2, "1"},
    };
    for (const Case& c : cases) {
        (*record).*c.field = c.start;
        // The field has to show the start value before the step is taken, since the row set the
        // record directly.
        window.UpdateFromMaterial();
        Spin(c.spin, c.delta, c.steps);
        EXPECT_EQ(Text(c.edit), c.shown) << c.spin << " from " << c.start;
        EXPECT_EQ(File(), Written());
    }
}

// The lower limit of the power is 1, and the refresh itself applies it: no typing or stepping is
// needed for the record, the field and the file to change.
TEST_F(MaterialWindowTest, ASpecularPowerOfZeroIsStoredAndWrittenAsOne)
{
    record->specularPower = 0;
    window.UpdateFromMaterial();
    EXPECT_FLOAT_EQ(record->specularPower, 1.0f);
    EXPECT_EQ(Text(IDC_SPECULAR_POWER), "1");
    EXPECT_NE(File().find("SPECULAR_POWER = 1"), std::string::npos) << File();
}

// Each box is switched on and off again, so a flag that can only be set would be noticed.
TEST_F(MaterialWindowTest, CheckBoxesSetTheirFlags)
{
    const struct {
        int id;
        std::int32_t MaterialRecord::*field;
    } boxes[] = {{IDC_LIGHT_ILLUMINATION, &MaterialRecord::lightIllumination},
                 {IDC_LIGHT_REFLECTION, &MaterialRecord::lightReflection},
                 {IDC_CLAMP_DIFFUSE_MAP, &MaterialRecord::clampDiffuseMap},
                 {IDC_NO_MIPMAPS, &MaterialRecord::noMipmaps}};
    for (const auto& box : boxes) {
        // The check state comes before the click because the handler takes the new flag from the
        // button.
        window.CheckDlgButton(box.id, BST_CHECKED);
        Click(box.id);
        EXPECT_EQ((*record).*box.field, 1) << box.id;
        EXPECT_EQ(File(), Written());
        window.CheckDlgButton(box.id, BST_UNCHECKED);
        Click(box.id);
        EXPECT_EQ((*record).*box.field, 0) << box.id;
    }
}

// The renamed entry takes its picture again at the write, and the old
// picture, edited or not, is no longer the one Save Textures would write.
TEST_F(MaterialWindowTest, DelResetsAMapAndDropsItsOldPicture)
{
    TextureEntry& gloss = record->maps[kMapGloss];
    gloss.image = ImageRef::Make();
    // A size of 8 by 8 tells this picture apart from the default one, which is 1 by 1.
    gloss.image->CreateBitmap(8, 8); // painted on, not saved
    gloss.flags = kTextureChanged;
    Click(IDC_DELETE_GLOSS_MAP);
    EXPECT_EQ(Text(IDC_GLOSS_MAP), "common\\default_gloss");
    EXPECT_EQ(gloss.name, "common\\default_gloss");
    ASSERT_TRUE(gloss.image);
    EXPECT_EQ(gloss.image->GetSize(), CSize(1, 1)) << "the picture of common\\default_gloss.tga";
    // Both bits must be clear: the new picture is already loaded, and there is no painting left to
    // save.
    EXPECT_EQ(gloss.flags & (kTextureNeedsRefresh | kTextureChanged), 0);
    EXPECT_NE(File().find("GLOSS_MAP = common\\default_gloss;"), std::string::npos) << File();
    Click(IDC_DELETE_BUMP_MAP);
    EXPECT_EQ(Text(IDC_BUMP_MAP), "common\\default_bump");
    Click(IDC_DELETE_REFLECTION_MAP);
    EXPECT_EQ(record->maps[kMapReflection].name, "common\\default_reflection");
    EXPECT_EQ(File(), Written());
}

// The current texture is kept in the record as slot, name and handle, and a click on a map button
// sets all three together.
TEST_F(MaterialWindowTest, AMapButtonMakesItsEntryTheCurrentTexture)
{
    // Any recognisable number will do; it only has to turn up again as the current handle.
    record->maps[kMapBump].textureHandle = 7;
    window.CheckDlgButton(IDC_BUMP_MAP, BST_CHECKED);
    Click(IDC_BUMP_MAP);
    EXPECT_EQ(record->currentTextureSlot, kMapBump);
    EXPECT_EQ(record->currentTextureName, "walls\\brick_bump");
    EXPECT_EQ(record->currentTextureHandle, 7);
    // a procedural diffuse button without a selected stage texture changes nothing
    record->procedural = 1;
    window.CheckDlgButton(IDC_DIFFUSE_MAP, BST_CHECKED);
    window.CheckDlgButton(IDC_BUMP_MAP, BST_UNCHECKED);
    Click(IDC_DIFFUSE_MAP);
    EXPECT_EQ(record->currentTextureSlot, kMapBump);
}

// The browse window is told both the number of the map and the address of its entry, so a chosen
// image goes to the button that asked.
TEST_F(MaterialWindowTest, TheBrowseButtonsOpenTheBrowseWindowForTheirMap)
{
    ASSERT_TRUE(g_browseImagesWindow.Create(IDD_BROWSEIMAGES));
    // The position in this array is the map's index, so the buttons must stand in the order of the
    // record's maps.
    const int buttons[kMapCount] = {IDC_BROWSE_DIFFUSE_MAP, IDC_BROWSE_BUMP_MAP, IDC_BROWSE_GLOSS_MAP,
                                    IDC_BROWSE_REFLECTION_MAP};
    for (int map = 0; map < kMapCount; ++map) {
        Click(buttons[map]);
        EXPECT_TRUE(g_browseImagesWindow.IsWindowVisible()) << map;
        EXPECT_EQ(g_browseImagesWindow.browseMode, map);
        EXPECT_EQ(g_browseImagesWindow.targetEntry, &record->maps[map]);
        // Lets the image loading finish before the window is closed and opened again for the next
        // map.
        g_browseImagesWindow.Loader().WaitUntilIdle();
        g_browseImagesWindow.CloseWindow();
    }
    g_browseImagesWindow.DestroyWindow();
}

// Zoom and pan belong to the picture being looked at. Choosing the same one again keeps them, and
// going to a different one starts over at zoom 1 and pan 0.
TEST_F(MaterialWindowTest, OnlyAnotherImageResetsTheTextureWindowsZoomAndPan)
{
    // Two separate images are needed, because the reset depends on the image changing and not on
    // which button was pressed.
    record->maps[kMapBump].image = ImageRef::Make();
    record->maps[kMapGloss].image = ImageRef::Make();
    // Checks one map button and unchecks the others before the click, since Click leaves the check
    // states alone.
    auto choose = [&](int button) {
        for (int id : {IDC_DIFFUSE_MAP, IDC_BUMP_MAP, IDC_GLOSS_MAP, IDC_REFLECTION_MAP})
            window.CheckDlgButton(id, id == button ? BST_CHECKED : BST_UNCHECKED);
        Click(button);
    };
    // All three values differ from the reset state, so both a reset and its absence can be seen.
    auto zoomIn = [] {
        g_textureWindow.zoom = 4.0;
        g_textureWindow.panX = 30;
        g_textureWindow.panY = -12;
    };
    zoomIn();
    choose(IDC_BUMP_MAP);
    EXPECT_EQ(g_textureWindow.zoom, 1.0);
    EXPECT_EQ(g_textureWindow.panX, 0);
    EXPECT_EQ(g_textureWindow.panY, 0);
    zoomIn();
    choose(IDC_BUMP_MAP);
    EXPECT_EQ(g_textureWindow.zoom, 4.0) << "the same image";
    EXPECT_EQ(g_textureWindow.panX, 30);
    EXPECT_EQ(g_textureWindow.panY, -12);
    choose(IDC_GLOSS_MAP);
    EXPECT_EQ(g_textureWindow.zoom, 1.0);
    EXPECT_EQ(g_textureWindow.panX, 0);
    EXPECT_EQ(g_textureWindow.panY, 0);
    // The texture window is global and outlives the test. Its pan is already 0 from the last
    // reset.
    g_textureWindow.zoom = 1.0;
}

// The dialog opens with the record's colour, and its answer is stored by component and written to
// the file.
TEST_F(MaterialWindowTest, TheColourDialogsAnswerLandsInTheRecord)
{
    // Three different components, so a swap of red and blue on the way to the dialog would show;
    // the answer below is chosen the same way.
    record->selfIllumination[0] = 0x11;
    record->selfIllumination[1] = 0x22;
    record->selfIllumination[2] = 0x33;
    dialogs.AnswerColor(RGB(0x40, 0x50, 0x60));
    Click(IDC_SELF_ILLUMINATION_COLOR);
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests()[0], RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(record->selfIllumination[0], 0x40);
    EXPECT_EQ(record->selfIllumination[1], 0x50);
    EXPECT_EQ(record->selfIllumination[2], 0x60);
    EXPECT_EQ(File(), Written());
    // No value stands for Cancel.
    dialogs.AnswerColor(std::nullopt);
    Click(IDC_SELF_ILLUMINATION_COLOR);
    EXPECT_EQ(record->selfIllumination[0], 0x40) << "Cancel keeps the initial colour";
}

// Changes a number and a map name first, because both kinds of value must come back from the
// backup.
TEST_F(MaterialWindowTest, RevertPutsBackTheBackupAndShowsIt)
{
    window.SetDlgItemText(IDC_AMBIENT_INTENSITY, "0.9");
    LoseFocus(IDC_AMBIENT_INTENSITY);
    Click(IDC_DELETE_BUMP_MAP);
    // Makes sure there is something to revert; otherwise the checks below would pass without any
    // work done.
    ASSERT_NE(File(), kBrick);
    Click(IDC_REVERT_MATERIAL);
    // the backup's values, written again in the editor's own format
    EXPECT_EQ(File(), Written());
    // The revert reads the backup and leaves it byte for byte as it was.
    EXPECT_EQ(ReadFileBytes("brick_bak.mtl"), kBrick);
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.5f);
    EXPECT_EQ(record->maps[kMapBump].name, "walls\\brick_bump");
    EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "0.50");
    EXPECT_EQ(Text(IDC_BUMP_MAP), "walls\\brick_bump");
}

// These three buttons act on the scene object's runtime material, and with none there they must
// leave the file and the record alone.
TEST_F(MaterialWindowTest, WithoutARuntimeMaterialNotepadRevertAndReloadDoNothing)
{
    window.SetDlgItemText(IDC_AMBIENT_INTENSITY, "0.9");
    LoseFocus(IDC_AMBIENT_INTENSITY);
    const std::string edited = File();
    // Cleared after the edit has been written, so the text in edited is the state that must
    // survive the clicks.
    SceneObjectTable.records[0].runtimeMaterial = nullptr;
    for (int id : {IDC_MATERIAL_IN_NOTEPAD, IDC_REVERT_MATERIAL, IDC_RELOAD_MATERIAL})
        Click(id);
    EXPECT_EQ(File(), edited);
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.9f);
}

// In a dialog these keys normally mean OK and Cancel and would close it; this window has to stay
// open and unchanged.
TEST_F(MaterialWindowTest, EnterAndEscapeChangeNothing)
{
    const std::string before = File();
    QTest::keyClick(window.GetWidget(), Qt::Key_Return);
    QTest::keyClick(window.GetWidget(), Qt::Key_Escape);
    EXPECT_TRUE(window.IsWindow());
    EXPECT_EQ(File(), before);
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.5f);
}

// Scroll positions run from 0 to the height that does not fit, and the maximum lies one page of
// 100 above that.
TEST_F(MaterialWindowTest, TheScrollRangeIsThePageAndTheOverflow)
{
    window.GetWidget()->resize(window.GetWidget()->width(), 300);
    window.UpdateLayout();
    RECT client;
    window.GetClientRect(&client);
    ASSERT_EQ(client.bottom, 300);
    // Content 700 high, for example, would leave an overflow of 400: the maximum is then 500 and
    // the last position 400, where the bottom of the content meets the bottom of the window.
    const int overflow = window.Panel().ContentHeight() - 300;
    ASSERT_GT(overflow, 0);
    EXPECT_EQ(window.Scroll().Maximum(), 100 + overflow);
    EXPECT_EQ(window.Scroll().Position(), 0);

    const QPoint revert = window.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->pos();
    window.OnVScroll(SB_LINEUP, 0, nullptr);
    EXPECT_EQ(window.Scroll().Position(), 0);
    window.OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(window.Scroll().Position(), 1);
    // The children themselves are moved, by one unit up for one line down.
    EXPECT_EQ(window.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->pos(), revert - QPoint(0, 1)) << "children move";
    window.OnVScroll(SB_PAGEUP, 0, nullptr);
    EXPECT_EQ(window.Scroll().Position(), 0);
    // Ten pages are meant to run past the end, so the position is expected to stop at the
    // overflow.
    for (int i = 0; i < 10; ++i)
        window.OnVScroll(SB_PAGEDOWN, 0, nullptr);
    EXPECT_EQ(window.Scroll().Position(), overflow);
    window.OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(window.Scroll().Position(), overflow);
    // A thumb drag passes the wanted position itself, and one far outside the range is cut back to
    // the end.
    window.OnVScroll(SB_THUMBTRACK, 5, nullptr);
    EXPECT_EQ(window.Scroll().Position(), 5);
    window.OnVScroll(SB_THUMBTRACK, 100000, nullptr);
    EXPECT_EQ(window.Scroll().Position(), overflow);

    // a size change scrolls back to the top first
    window.UpdateLayout();
    EXPECT_EQ(window.Scroll().Position(), 0);
    EXPECT_EQ(window.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->pos(), revert);

    // closing a section shrinks the content
    Click(IDC_MATERIAL_DIVIDER_1);
    // The closed section takes 184 off the content. An overflow of 400 would become 216 and the
    // maximum 316; if everything fits, the overflow counts as 0 and the maximum is the bare 100.
    EXPECT_EQ(window.Scroll().Maximum(), 100 + std::max(0, overflow - 184));
}

// The wheel scrolls the content by notches, within the scroll range; a part
// of a notch does nothing.
TEST_F(MaterialWindowTest, TheWheelScrollsTheContent)
{
    window.GetWidget()->resize(window.GetWidget()->width(), 300);
    window.UpdateLayout();
    // The last reachable position, which is the maximum less one page.
    const int last = window.Scroll().Maximum() - PanelScroll::kPage;
    // The rows below go down three steps without meeting the end, so there must be more room than
    // that.
    ASSERT_GT(last, 3 * CPanelDialog::kWheelStep);
    const QPoint revert = window.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->pos();
    // Delivers a wheel event straight to the window and returns the position after it. The delta
    // is in Qt's wheel units, 120 to a notch.
    const auto wheel = [&](int delta) {
        QWidget* widget = window.GetWidget();
        const QPointF inside(2, 2);
        QWheelEvent event(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        return window.Scroll().Position();
    };
    struct Case {
        int delta, position;
    };
    // The rows build on each other, as the position carries over. One notch down gives 1 step, two
    // more give 3, half a notch leaves 3, and one up gives 2. A hundred notches either way stop at
    // the end and at the top.
    const Case cases[] = {{-120, CPanelDialog::kWheelStep},     {-240, 3 * CPanelDialog::kWheelStep},
                          {-60, 3 * CPanelDialog::kWheelStep},  {120, 2 * CPanelDialog::kWheelStep},
                          {-120 * 100, last},                   {120 * 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wheel(c.delta), c.position) << c.delta;
    EXPECT_EQ(window.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->pos(), revert) << "children back in place";
}

// Tab goes through the controls from the top down, and each control it
// reaches in the short default window is scrolled into view; Shift+Tab
// goes back the same way.
TEST_F(MaterialWindowTest, TabReachesEveryControlInOrderAndShowsIt)
{
    // The expected order of the focus from top to bottom; a control added to the window's tab
    // order has to be added here too.
    const int order[] = {IDC_MATERIAL_IN_NOTEPAD, IDC_RELOAD_MATERIAL, IDC_SELF_ILLUMINATION_COLOR,
                         IDC_AMBIENT_INTENSITY, IDC_BUMP_SCALE, IDC_SPECULAR_INTENSITY, IDC_SPECULAR_POWER,
                         IDC_REFLECTION_INTENSITY, IDC_FORCE_TEXTURE_DETAIL, IDC_DIFFUSE_MAP, IDC_BROWSE_DIFFUSE_MAP,
                         IDC_BUMP_MAP, IDC_BROWSE_BUMP_MAP, IDC_DELETE_BUMP_MAP, IDC_GLOSS_MAP, IDC_BROWSE_GLOSS_MAP,
                         IDC_DELETE_GLOSS_MAP, IDC_REFLECTION_MAP, IDC_BROWSE_REFLECTION_MAP, IDC_DELETE_REFLECTION_MAP,
                         IDC_PROCEDURAL_SHADER, IDC_LIGHT_ILLUMINATION, IDC_LIGHT_REFLECTION, IDC_CLAMP_DIFFUSE_MAP,
                         IDC_NO_MIPMAPS, IDC_REVERT_MATERIAL};
    QWidget* widget = window.GetWidget();
    widget->resize(widget->width(), 261);
    window.UpdateLayout();
    window.ShowWindow(SW_SHOW);
    widget->activateWindow();
    QApplication::processEvents();
    window.GetDlgItem(order[0])->GetWidget()->setFocus();
    // Maps the focused control's rectangle into the window, because its own position is relative
    // to its parent. Top and bottom must both lie inside the 261 units of height.
    const auto focusedAndShown = [&](int id) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(ControlId(focus), id);
        const QRect place(focus->mapTo(widget, QPoint(0, 0)), focus->size());
        EXPECT_GE(place.top(), 0) << id;
        EXPECT_LE(place.bottom(), 261) << id;
    };
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusedAndShown(order[i]);
    }
    // Shows that the window really had to scroll; with a taller one the visibility checks would
    // mean little.
    EXPECT_GT(window.Scroll().Position(), 0);
    // The last control already has the focus, so the way back starts at the one before it. With 26
    // entries i begins at 25, and the condition lowers it to 24 before the first pass; it stops
    // after 0 without the unsigned index wrapping round.
    for (std::size_t i = std::size(order) - 1; i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        focusedAndShown(order[i]);
    }
    EXPECT_EQ(window.Scroll().Position(), 0);
}

// The swatch is drawn by the window: with the focus it shows a dotted frame.
TEST_F(MaterialWindowTest, TheFocusedSwatchShowsItsFocus)
{
    window.ShowWindow(SW_SHOW);
    window.GetWidget()->activateWindow();
    QApplication::processEvents();
    QWidget* swatch = window.GetDlgItem(IDC_SELF_ILLUMINATION_COLOR)->GetWidget();
    // Puts the focus elsewhere first, so that the first picture is certain to be without the
    // frame.
    window.GetDlgItem(IDC_AMBIENT_INTENSITY)->GetWidget()->setFocus();
    const QImage plain = swatch->grab().toImage();
    swatch->setFocus();
    ASSERT_TRUE(swatch->hasFocus());
    const QImage focused = swatch->grab().toImage();
    // The colour in the middle must stay the same while a point near the corner, where the frame
    // runs, must change.
    EXPECT_EQ(plain.pixel(plain.width() / 2, plain.height() / 2), focused.pixel(focused.width() / 2, focused.height() / 2));
    EXPECT_NE(plain.pixel(2, 2), focused.pixel(2, 2));
}

// The placement is written when the window is destroyed, and it must record the window as visible.
TEST_F(MaterialWindowTest, DestroyingStoresThePlacementAsVisible)
{
    Click(IDC_MATERIAL_DIVIDER_2);
    window.DestroyWindow();
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Brakmoor\\Dravolinth2000\\MaterialWindow"));
    DWORD visible = 0;
    // The query returns the number of bytes read, so 4 means that a whole DWORD was stored.
    // Creating the key succeeds even if nothing was saved, so the values have to be checked
    // themselves.
    EXPECT_EQ(key.QueryValue("visible", &visible, sizeof visible), 4u);
    EXPECT_EQ(visible, 1u);
    DWORD width = 0;
    EXPECT_EQ(key.QueryValue("width", &width, sizeof width), 4u);
    EXPECT_GT(width, 0u);
}

// Whatever the locale's decimal separator, each field shows the file's own
// value with a point, and the refresh writes that value back.
TEST_F(MaterialWindowTest, FieldsShowAndWriteBackTheFilesValuesUnderACommaDecimalLocale)
{
    // Under such a locale the C library's number functions expect a comma: strtod stops at the
    // point and reads 0.25 as 0, and printf writes 0,25. Shown texts, file texts and parsing must
    // all stay clear of that.
    CommaDecimalLocale comma;
    // If the locale did not take effect, the checks would pass without testing anything.
    ASSERT_TRUE(comma.Active()) << "no comma-decimal locale could be made";
    WriteFileBytes("brick.mtl",
                   MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.25;",
                                     "\tBUMP_SCALE = 0.3;", "\tSPECULAR_INTENSITY  = 0.75;", "\tSPECULAR_POWER = 12;",
                                     "\tREFLECTION_INTENSITY = 0.4;", "\tFORCE_TEXTURE_DETAIL = 2;",
                                     "\tDIFFUSE_MAP = walls\\brick;", "}"}));
    Click(IDC_RELOAD_MATERIAL);
    struct Case {
        int edit;
        const char* shown;
        const char* written;
    };
    // Shown and written forms differ for the power: 12 in the field, 12.00 in the file. The detail
    // is a whole number in both, and the two spaces after SPECULAR_INTENSITY are part of the
    // file's format.
    const Case cases[] = {
        {IDC_AMBIENT_INTENSITY, "0.25", "\tAMBIENT_INTENSITY = 0.25;"},
        {IDC_BUMP_SCALE, "0.30", "\tBUMP_SCALE = 0.30;"},
        {IDC_SPECULAR_INTENSITY, "0.75", "\tSPECULAR_INTENSITY  = 0.75;"},
        {IDC_SPECULAR_POWER, "12", "\tSPECULAR_POWER = 12.00;"},
        {IDC_REFLECTION_INTENSITY, "0.40", "\tREFLECTION_INTENSITY = 0.40;"},
        {IDC_FORCE_TEXTURE_DETAIL, "2", "\tFORCE_TEXTURE_DETAIL = 2;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.edit), c.shown) << c.edit;
        EXPECT_NE(File().find(c.written), std::string::npos) << c.written << " in\n" << File();
    }
    // a step and a typed value go through the same texts
    Spin(IDC_BUMP_SCALE_SPIN, +1);
    EXPECT_EQ(Text(IDC_BUMP_SCALE), "0.31");
    window.SetDlgItemText(IDC_AMBIENT_INTENSITY, "0.5");
    LoseFocus(IDC_AMBIENT_INTENSITY);
    EXPECT_NE(File().find("\tAMBIENT_INTENSITY = 0.50;"), std::string::npos) << File();
    EXPECT_NE(File().find("\tBUMP_SCALE = 0.31;"), std::string::npos) << File();
}

// A file that another program saved after the editor last read or wrote it
// is not overwritten by the next write-through, whatever input causes it:
// the material is read again from the file, and the status bar says so.
TEST_F(MaterialWindowTest, AFileChangedOutsideIsReloadedInsteadOfOverwritten)
{
    // The message about the reload appears in the main frame's status bar, so this test needs a
    // real frame.
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    struct Case {
        const char* input;
        std::function<void()> cause;
    };
    // Every input that leads to a write, each as a callable, so that the same checks run after all
    // of them.
    const Case cases[] = {
        {"a refresh", [&] { g_editorCore.SelectCurrentObject(); }},
        {"a typed value", [&] {
             window.SetDlgItemText(IDC_BUMP_SCALE, "0.9");
             LoseFocus(IDC_BUMP_SCALE);
         }},
        {"a spin step", [&] { Spin(IDC_AMBIENT_INTENSITY_SPIN, +1); }},
        {"a check box", [&] {
             window.CheckDlgButton(IDC_CLAMP_DIFFUSE_MAP, BST_CHECKED);
             Click(IDC_CLAMP_DIFFUSE_MAP);
         }},
        {"Del", [&] { Click(IDC_DELETE_REFLECTION_MAP); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Cleared for each row; otherwise the message of the previous row would satisfy the check.
        frame.SetMessageText("");
        // Saved again for each row, because the previous reload ended by writing the file in the
        // editor's format.
        WriteFileBytes("brick.mtl", kBrickSavedOutside);
        c.cause();
        // The input that set off the write is dropped along with the old record: the bump scale is
        // 0.1 from the file and not the typed 0.9, and the clamp flag stays 0.
        EXPECT_FLOAT_EQ(record->ambientIntensity, 0.75f);
        EXPECT_FLOAT_EQ(record->bumpScale, 0.1f);
        EXPECT_EQ(record->clampDiffuseMap, 0);
        EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "0.75");
        EXPECT_EQ(Text(IDC_SPECULAR_POWER), "8");
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_CLAMP_DIFFUSE_MAP), 0u);
        EXPECT_EQ(ReadFileBytes("brick_bak.mtl"), kBrickSavedOutside) << "the reload takes a new backup";
        EXPECT_EQ(File(), Written()) << "the file's own values, in the editor's format";
        EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0),
                  "Material file \"brick.mtl\" was changed outside the editor: reloaded from it");
    }
    // what the editor wrote itself is written over as before
    frame.SetMessageText("");
    window.SetDlgItemText(IDC_BUMP_SCALE, "0.9");
    LoseFocus(IDC_BUMP_SCALE);
    // The typed value survives here, because the last one to write the file was the editor itself.
    EXPECT_FLOAT_EQ(record->bumpScale, 0.9f);
    EXPECT_EQ(File(), Written());
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "");
    frame.DestroyWindow();
}

// A material is loaded under its name folded to lower case: the status line
// of that reload names its file as the disk does.
TEST_F(MaterialWindowTest, TheReloadsStatusLineNamesAFoldedMaterialsFileAsTheDiskDoes)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    // The scene still refers to the old record, so it must be released before that record is
    // replaced below.
    ReleaseCurrentMaterialScene();
    std::filesystem::create_directory("Models");
    WriteFileBytes("Models/Skin.mtl", kBrick);
    record = std::make_unique<MaterialRecord>();
    MakeCurrentMaterialScene(g_editorCore, *record, "models\\skin.mtl");
    // Lets the editor read the file in its first state, so that the save below counts as a change
    // from outside.
    window.UpdateFromMaterial();
    frame.SetMessageText("");
    WriteFileBytes("Models/Skin.mtl", kBrickSavedOutside);
    g_editorCore.SelectCurrentObject();
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.75f);
    // The material is named models\skin.mtl, but the message gives the directory and the file in
    // their case on disk, with a slash.
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0),
              "Material file \"Models/Skin.mtl\" was changed outside the editor: reloaded from it");
    frame.DestroyWindow();
}

// Save Materials keeps a file saved outside as it stands and makes it the
// saved state; the next refresh then shows it.
TEST_F(MaterialWindowTest, SaveMaterialsKeepsAFileChangedOutside)
{
    window.SetDlgItemText(IDC_AMBIENT_INTENSITY, "0.9");
    LoseFocus(IDC_AMBIENT_INTENSITY);
    WriteFileBytes("brick.mtl", kBrickSavedOutside);
    // The outside text wins over the earlier 0.9 and is kept byte for byte, not reformatted; it is
    // copied to the backup too.
    g_editorCore.SaveMaterials();
    EXPECT_EQ(File(), kBrickSavedOutside);
    EXPECT_EQ(ReadFileBytes("brick_bak.mtl"), kBrickSavedOutside);
    window.UpdateFromMaterial();
    EXPECT_EQ(Text(IDC_AMBIENT_INTENSITY), "0.75");
}

// "Material in Notepad" that finds no editor to start says what it tried.
TEST_F(MaterialWindowTest, NotepadThatStartsNothingSaysWhatItTried)
{
    const std::filesystem::path emptyBin = dir.Path() / "bin";
    std::filesystem::create_directories(emptyBin);
    // An empty directory as the whole search path hides the editors, terminal emulators and
    // xdg-open that the machine may have. The three variables are put back when the test ends.
    ScopedVariable path("PATH", emptyBin.string());
    ScopedVariable visual("VISUAL", (emptyBin / "missing-editor").string());
    ScopedVariable editor("EDITOR", "vim");
    boxes.Answer(IDOK);
    Click(IDC_MATERIAL_IN_NOTEPAD);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The message gives the full path although the material is known by a relative name.
    const std::string file = (std::filesystem::current_path() / "brick.mtl").string();
    // The attempts are listed in the order they were made: VISUAL, then EDITOR, then xdg-open. vim
    // gets its own reason, since it cannot run without a terminal.
    EXPECT_EQ(boxes.Shown()[0].text, "No text editor could be started for \"" + file + "\". Tried:\n" +
                                         (emptyBin / "missing-editor").string() +
                                         "\nvim (needs a terminal emulator; none is installed)\nxdg-open");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
}
