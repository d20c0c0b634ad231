/*
 * Drives the emitter dialog through its controls and checks what reaches the emitter record, the
 * attachment row and the disk. On the plain fixture, a test that needs an emitter loads a local
 * record or builds a row; the files fixture starts with one system, "fire", whose single emitter
 * is already shown. Answers to file dialogs and message boxes are queued before the press that
 * opens them, because the press runs the whole exchange before it returns. Shown message boxes
 * pile up for the length of a test, so later checks count on from earlier ones.
 */
#include "editor/particles/tests/gui/AdvancedEmitDlgFixture.h"

#include "EditorResources.h"
#include "editor/app/StartFolder.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterTemplate.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/Particle.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/CurrentDirectory.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/QtClippedTexts.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/TgaFixture.h"

#include <QImage>
#include <gmock/gmock.h>
#include <QWidget>
#include <cstring>
#include <functional>

namespace {

// Checks the dialog as Create leaves it, before a record is loaded: the numbers are the dialog's
// own starting texts, not those of an emitter.
TEST_F(AdvancedEmitDlgTest, InitialisationFillsTheListsAndFields)
{
    EXPECT_EQ(List(IDC_PROPERTY_KIND).GetCount(), 44);
    EXPECT_EQ(List(IDC_PROPERTY_KIND).GetCurSel(), 0);
    EXPECT_EQ(List(IDC_SOURCE_BLEND).GetCount(), 13);
    // Blend lists are one off from the stored values: entry 2 is stored as 3, so entry 4 here
    // stands for blend 5.
    EXPECT_EQ(List(IDC_SOURCE_BLEND).GetCurSel(), 4);
    EXPECT_EQ(List(IDC_DEST_BLEND).GetCurSel(), 5);
    EXPECT_EQ(List(IDC_GENERATOR).GetCount(), 4);
    EXPECT_EQ(List(IDC_DRAW_METHOD).GetCount(), 5);
    EXPECT_EQ(Text(IDC_FREQUENCY), "0");
    EXPECT_EQ(Text(IDC_PARTICLE_COUNT), "4");
    EXPECT_EQ(Text(IDC_PARTICLE_LIFE), "4");
    EXPECT_EQ(Text(IDC_PROPERTY_TIME), "0");
    EXPECT_FALSE(Shown(IDC_GENERATOR_VALUE));
    EXPECT_FALSE(Enabled(IDC_INSERT_VALUE));
    EXPECT_FALSE(Enabled(IDC_REMOVE_VALUE));
    EXPECT_TRUE(Enabled(IDC_TEXTURE_FOLDER_LIST));
    std::string folder;
    List(IDC_TEXTURE_FOLDER_LIST).GetLBText(List(IDC_TEXTURE_FOLDER_LIST).GetCurSel(), folder);
    EXPECT_EQ(folder, "Standard");
    // Enter and Escape leave the dialog open.
    dialog().ShowWindow(SW_SHOW);
    dialog().OnDialogKey(VK_RETURN);
    dialog().OnDialogKey(VK_ESCAPE);
    EXPECT_TRUE(dialog().GetSafeHwnd() && dialog().IsWindowVisible());
}

TEST_F(AdvancedEmitDlgTest, EveryTextFitsItsControl)
{
    // The labels and generator texts the dialog sets itself, and the key state list.
    dialog().SetDlgItemText(IDC_GENERATOR_LABEL, "Wait time\n[s]");
    // The label's text changes with the generator, so each text is measured in the control; the
    // first one also needs room for two lines.
    EXPECT_THAT(ClippedControlTexts(*dialog().GetWidget()), ::testing::IsEmpty());
    dialog().SetDlgItemText(IDC_GENERATOR_LABEL, "Cycle angle");
    EXPECT_THAT(ClippedControlTexts(*dialog().GetWidget()), ::testing::IsEmpty());
}

// Loading a record fills the controls, and the edit texts go back into the record as they are
// shown, so a value can lose digits just by being displayed.
TEST_F(AdvancedEmitDlgTest, ShowingAnEmitterWritesItsShownTextsBack)
{
    // With a decimal comma in force, text made or read through the C locale would turn 2.12346
    // into "2,12346" or cut it at the '.'.
    CommaDecimalLocale comma;
    EmitterRecord record;
    record.params.frequency = 2.1234567f;
    // Blend 0 has no list entry of its own, since entry 0 stands for 1. It is used to see that
    // showing a record does not replace the stored value.
    record.params.sourceBlend = 0;
    record.params.destinationBlend = 13;
    record.params.type = 1;
    record.params.generator = kGeneratorCycle;
    // 0x8000 belongs to none of the boxes checked here and has to survive when a box rewrites the
    // flags.
    record.params.flags = kEmitterApplyWind | kEmitterRandomFrame | 0x8000;
    record.params.particlesPerCycle = 7;
    std::strcpy(record.params.killSystemName, "fx\\boom");
    dialog().LoadObjectParticleSystem(&record);
    EXPECT_EQ(Text(IDC_FREQUENCY), "2.12346");
    // 2.1234567 is shown with six significant digits as "2.12346", and that text is what the
    // record now holds. The exact comparison works because the same decimal text gives the same
    // float.
    EXPECT_EQ(record.params.frequency, 2.12346f);
    EXPECT_EQ(Text(IDC_PARTICLE_COUNT), "7");
    EXPECT_EQ(Text(IDC_KILL_SYSTEM), "fx\\boom");
    EXPECT_EQ(List(IDC_SOURCE_BLEND).GetCurSel(), 0);
    // Stored blend 13 minus one gives entry 12, the last of the 13.
    EXPECT_EQ(List(IDC_DEST_BLEND).GetCurSel(), 12);
    EXPECT_EQ(record.params.sourceBlend, 0);
    EXPECT_EQ(List(IDC_EMITTER_TYPE).GetCurSel(), 1);
    EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_APPLY_WIND), 1u);
    EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_RANDOM_TEXTURE_FRAME), 1u);
    EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_ROTATE_INTO_EMITTER_DIRECTION), 0u);
    EXPECT_TRUE(Enabled(IDC_PROPERTY_TREE));

    // Typed values are read with a '.' whatever the locale; flags keep the unused bits.
    dialog().SetDlgItemText(IDC_PARTICLE_LIFE, "1.5");
    // The change of the edit text is enough to update the record; no button press is needed.
    EXPECT_EQ(record.params.particleLife, 1.5f);
    // Setting the check mark only changes the box. The press after it makes the dialog read the
    // box and write the flags.
    dialog().CheckDlgButton(IDC_ROTATE_INTO_EMITTER_DIRECTION, 1);
    Press(IDC_ROTATE_INTO_EMITTER_DIRECTION);
    EXPECT_EQ(record.params.flags, kEmitterApplyWind | kEmitterRandomFrame | kEmitterAlignParticles | 0x8000);
    Choose(IDC_SOURCE_BLEND, 2);
    EXPECT_EQ(record.params.sourceBlend, 3);

    dialog().LoadObjectParticleSystem(nullptr);
    EXPECT_FALSE(Enabled(IDC_PROPERTY_TREE));
    EXPECT_FALSE(Enabled(IDC_DELETE_EMITTER));
    // With no record loaded the edit still takes text, but the old record must keep 2.12346, or
    // the dialog would be writing through a stale pointer.
    dialog().SetDlgItemText(IDC_FREQUENCY, "9");
    EXPECT_EQ(record.params.frequency, 2.12346f);
}

// The generator decides which extra controls are shown: Pulse uses label, value and variance and
// turns the emitter life off, WaveCycle uses label and value, and Random uses none of them. The
// steps run on one record, so each choice must also undo what the one before it set.
TEST_F(AdvancedEmitDlgTest, GeneratorAndRepeatRules)
{
    EmitterRecord record;
    dialog().LoadObjectParticleSystem(&record);
    Choose(IDC_GENERATOR, kGeneratorPulse);
    EXPECT_EQ(record.params.generator, kGeneratorPulse);
    EXPECT_FALSE(Enabled(IDC_EMITTER_LIFE));
    EXPECT_EQ(Text(IDC_GENERATOR_LABEL), "Wait time\n[s]");
    EXPECT_TRUE(Shown(IDC_GENERATOR_LABEL) && Shown(IDC_GENERATOR_VALUE) && Shown(IDC_GENERATOR_VARIANCE));
    Choose(IDC_GENERATOR, kGeneratorWaveCycle);
    EXPECT_TRUE(Enabled(IDC_EMITTER_LIFE));
    EXPECT_EQ(Text(IDC_GENERATOR_LABEL), "Cycle angle");
    EXPECT_TRUE(Shown(IDC_GENERATOR_VALUE));
    EXPECT_FALSE(Shown(IDC_GENERATOR_VARIANCE));
    Choose(IDC_GENERATOR, kGeneratorRandom);
    EXPECT_FALSE(Shown(IDC_GENERATOR_LABEL) || Shown(IDC_GENERATOR_VALUE) || Shown(IDC_GENERATOR_VARIANCE));

    EXPECT_FALSE(Enabled(IDC_REPEAT_PROPERTIES)); // type 0
    Choose(IDC_EMITTER_TYPE, 1);
    // Repeat needs both conditions: type 1 and a particle life other than 0. Typing a life of 0
    // turns the box off at once, though the type is still 1.
    EXPECT_TRUE(Enabled(IDC_REPEAT_PROPERTIES));
    dialog().SetDlgItemText(IDC_PARTICLE_LIFE, "0");
    EXPECT_FALSE(Enabled(IDC_REPEAT_PROPERTIES));
}

// Follows one emitter through stop, restart, rename, insert, delete and emptying. An emitterId of
// -1 means that the record has no running emitter, so the buttons are judged by that field.
TEST_F(AdvancedEmitDlgTest, SystemButtonsAndRunningEmitters)
{
    MakeRows({"fire"});
    // Restarting passes over a row without this flag, so the restart further down would leave the
    // id at -1.
    Row(0).flags = kAttachmentEnabled;
    EmitterRecord& e = AddEmitter(Row(0));
    e.name = "flames";
    e.properties = {{kPropSpeed, 0, 1}};
    e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
    // Refresh selects the first emitter and hands it to the dialog, which the next line relies on.
    g_emitterWindow.Refresh(false, true);
    ASSERT_EQ(dialog().currentEmitter, &e);

    g_emitterWindow.selectedSystem = -1;
    // Started directly rather than by a button, so that something is running while no system is
    // selected.
    StartEmitterRecord(e, 0.0f);
    Press(IDC_STOP_ALL);
    EXPECT_NE(e.emitterId, -1); // no selected system: nothing stops
    g_emitterWindow.selectedSystem = 0;
    Press(IDC_STOP_ALL);
    EXPECT_EQ(e.emitterId, -1);
    Press(IDC_RESTART_SELECTED);
    EXPECT_NE(e.emitterId, -1);
    Press(IDC_STOP_SELECTED);
    EXPECT_EQ(e.emitterId, -1);

    // The name edit writes the selected emitter's name.
    g_emitterWindow.selectedEmitter = 0;
    dialog().SetDlgItemText(IDC_EMITTER_NAME, "sparks");
    EXPECT_EQ(e.name, "sparks");

    Press(IDC_INSERT_EMITTER);
    EXPECT_EQ(Row(0).emitterCount, 2);
    // The selection is set by hand so that the delete acts on entry 0 wherever the insert left it.
    // Afterwards the dialog must point to the record now at entry 0, not to the deleted one.
    g_emitterWindow.selectedEmitter = 0;
    Press(IDC_DELETE_EMITTER);
    EXPECT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(dialog().currentEmitter, Row(0).emitters[0]);

    Press(IDC_EMPTY_SYSTEM);
    EXPECT_EQ(Row(0).particleSystemName, "");
    EXPECT_EQ(Row(0).emitterCount, 0);
    EXPECT_EQ(dialog().currentEmitter, nullptr);
}

TEST_F(AdvancedEmitDlgTest, TemplatesFollowTheStartFolder)
{
    EmitterRecord source;
    ASSERT_TRUE(SaveEmitterTemplate(g_startFolder, "Smoke", source));
    dialog().FillTemplateList();
    EXPECT_TRUE(Enabled(IDC_LOAD_TEMPLATE) && Enabled(IDC_SAVE_TEMPLATE));
    CComboBox& combo = List(IDC_TEMPLATE);
    // A typed beginning is enough and case does not matter: on the next fill "smo" finds "Smoke",
    // selects it and is completed to the full name.
    combo.SetWindowText("smo");
    dialog().FillTemplateList();
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetWindowText(), "Smoke");

    // Without a start folder there is no place for templates, so the refill has to remove the old
    // entries as well as disable both buttons.
    g_startFolder.clear();
    dialog().FillTemplateList();
    EXPECT_FALSE(Enabled(IDC_LOAD_TEMPLATE) || Enabled(IDC_SAVE_TEMPLATE));
    EXPECT_EQ(combo.GetCount(), 0);
}

// A picture smaller than the button is drawn at its own size from the top left corner, and a
// larger one is scaled to fill the button. A plain blue picture makes the covered area readable
// from single pixels.
TEST_F(AdvancedEmitDlgTest, TexturePreviewIsCopiedOrStretched)
{
    struct Case {
        int width, height;
        bool stretched;
    };
    CWnd* button = dialog().GetDlgItem(IDC_TEXTURE_PREVIEW);
    CRect rect;
    button->GetClientRect(&rect);
    // The second picture is twice as wide as the button but just as high, so one side being too
    // large is enough for stretching.
    for (const Case& c : {Case{16, 16, false}, Case{rect.Width() * 2, rect.Height(), true}}) {
        TgaFixture tga;
        tga.width = static_cast<std::uint16_t>(c.width);
        tga.height = static_cast<std::uint16_t>(c.height);
        tga.descriptor = 0x20;
        tga.pixels.assign(static_cast<std::size_t>(c.width * c.height) * 3, '\0');
        // TGA stores 24-bit pixels as blue, green, red, so every third byte from 0 is the blue
        // one.
        for (std::size_t i = 0; i < tga.pixels.size(); i += 3)
            tga.pixels[i] = '\xFF'; // blue
        WriteFileBytes("tex/fire/pic.tga", MakeTgaFile(tga));
        // The dialog is given the path without its extension and with backslashes, and has to find
        // tex/fire/pic.tga from it.
        dialog().LoadTexturePreview("tex\\fire\\pic");
        // The preview keeps the size of the file, even when the picture is drawn scaled.
        ASSERT_EQ(dialog().preview.width, c.width);
        const QImage picture = button->GetWidget()->grab().toImage();
        auto blue = [&](int x, int y) { return (picture.pixelColor(x, y).rgb() & 0xFFFFFF) == 0x0000FF; };
        EXPECT_TRUE(blue(0, 0));
        // For the 16 by 16 picture this is pixel (15, 15), the last one copied. For the wide one
        // the point lies outside the button, so the result does not count.
        EXPECT_TRUE(blue(c.width - 1, c.height - 1) || c.stretched);
        // The far corner of the button tells the two cases apart: it is blue only if the picture
        // was stretched over the whole button.
        EXPECT_EQ(blue(rect.Width() - 1, rect.Height() - 1), c.stretched) << c.width;
    }
}

// The file dialogs: Save As, the kill system and the texture pick.
class AdvancedEmitDlgFilesTest : public AdvancedEmitDlgTest {
protected:
    // Runs after the base constructor has created the dialog, so Refresh can load the new emitter
    // into it.
    AdvancedEmitDlgFilesTest()
    {
        g_editorCore.particleFolder = "particles";
        MakeRows({"fire"});
        EmitterRecord& e = AddEmitter(Row(0));
        e.properties = {{kPropSpeed, 0, 1}};
        e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
        g_emitterWindow.Refresh(false, true);
    }
    ~AdvancedEmitDlgFilesTest() override { g_editorCore.particleFolder.clear(); }
    ScriptedDialogs dialogs;
};

// The system is named by its path below the particle folder without the extension:
// "particles\fx\blaze.psf" becomes "fx\blaze". A path outside that folder has no such name, so
// neither the row's name nor the choice of folder may follow it.
TEST_F(AdvancedEmitDlgFilesTest, SaveAsNamesAndWritesTheSystemInsideTheParticleFolderOnly)
{
    std::filesystem::create_directories("particles/fx");
    dialogs.AnswerFile("particles\\fx\\blaze.psf");
    Press(IDC_SAVE_SYSTEM_AS);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.filter, "Particle System file (*.psf)|*.psf||");
    EXPECT_EQ(request.initialFolder, "particles");
    EXPECT_TRUE(request.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(Row(0).particleSystemName, "fx\\blaze");
    EXPECT_TRUE(std::filesystem::exists("particles/fx/blaze.psf"));
    EXPECT_TRUE(boxes.Shown().empty());

    // The next dialog starts in the folder of the current file; a file elsewhere is refused.
    boxes.Answer(IDOK);
    dialogs.AnswerFile("elsewhere\\blaze.psf");
    Press(IDC_SAVE_SYSTEM_AS);
    EXPECT_EQ(dialogs.FileRequests()[1].initialFolder, "particles\\fx");
    EXPECT_EQ(Row(0).particleSystemName, "fx\\blaze");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("not inside the particle folder"), std::string::npos);

    // Cancel changes nothing.
    dialogs.AnswerFile(std::nullopt);
    Press(IDC_SAVE_SYSTEM_AS);
    EXPECT_EQ(Row(0).particleSystemName, "fx\\blaze");
}

// A picked file becomes a name in the same way as in Save As, but it also has to fit the record's
// text field. On refusal both the record and the edit keep "fx\boom".
TEST_F(AdvancedEmitDlgFilesTest, KillSystemPickerKeepsTheOldNameForLongOrOutsideFiles)
{
    EmitterRecord& e = Emitter(0, 0);
    dialogs.AnswerFile("particles\\fx\\boom.psf");
    Press(IDC_OPEN_KILL_SYSTEM);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_TRUE(dialogs.FileRequests()[0].open);
    EXPECT_EQ(dialogs.FileRequests()[0].initialFolder, "particles");
    EXPECT_EQ(dialogs.FileRequests()[0].filter, "Particle System file (*.psf)|*.psf||");
    EXPECT_EQ(FieldText(e.params.killSystemName), "fx\\boom");
    EXPECT_EQ(Text(IDC_KILL_SYSTEM), "fx\\boom");

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"particles\\" + std::string(48, 'k') + ".psf", "Particle System <Dir\\Filename> is longer than 48 chars"},
        {"other\\boom.psf", "File \"other\\boom.psf\" is not inside the particle folder \"particles\""},
    };
    for (const Case& c : cases) {
        boxes.Answer(IDOK);
        dialogs.AnswerFile(c.path);
        Press(IDC_OPEN_KILL_SYSTEM);
        // Each refused pick adds one box, so the last entry belongs to the current case.
        EXPECT_EQ(boxes.Shown().back().text, c.message);
        EXPECT_EQ(FieldText(e.params.killSystemName), "fx\\boom") << c.path;
        EXPECT_EQ(Text(IDC_KILL_SYSTEM), "fx\\boom");
    }
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");

    // 47 characters still fit.
    dialogs.AnswerFile("particles\\" + std::string(47, 'k') + ".psf");
    Press(IDC_OPEN_KILL_SYSTEM);
    EXPECT_EQ(Text(IDC_KILL_SYSTEM), std::string(47, 'k'));
    Press(IDC_CLEAR_KILL_SYSTEM);
    EXPECT_EQ(Text(IDC_KILL_SYSTEM), "");
    EXPECT_EQ(e.params.killSystemName[0], '\0');
}

// Picking one numbered file sets the whole animation: flame01 to flame03 lie side by side, so the
// frame count becomes 3. The name keeps its number, and the directory is stored relative to the
// texture folder, as "fire".
TEST_F(AdvancedEmitDlgFilesTest, TexturePickSetsTheFrameCountAndThePreview)
{
    TgaFixture tga;
    tga.width = 8;
    tga.height = 4;
    tga.pixels.assign(8 * 4 * 3, '\x40');
    for (const char* name : {"tex/fire/flame01.tga", "tex/fire/flame02.tga", "tex/fire/flame03.tga"})
        WriteFileBytes(name, MakeTgaFile(tga));
    EmitterRecord& e = Emitter(0, 0);
    dialogs.AnswerFile("tex\\fire\\flame01.tga");
    Press(IDC_TEXTURE_PREVIEW);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].filter, "Graphics files (*.tga)|*.tga||");
    // Before the pick the dialog opens in the standard folder, spelled here in lower case while
    // the fixture creates "Standard"; Windows paths ignore the difference.
    EXPECT_EQ(dialogs.FileRequests()[0].initialFolder, "tex\\standard");
    EXPECT_EQ(FieldText(e.params.textureName), "flame01");
    EXPECT_EQ(FieldText(e.params.textureDirectory), "fire");
    EXPECT_EQ(e.params.frameCount, 3);
    EXPECT_EQ(Text(IDC_FRAME_COUNT), "3");
    EXPECT_EQ(dialog().preview.width, 8);
    EXPECT_EQ(dialog().preview.height, 4);
    std::string folder;
    // The folder list has to follow the pick, or it would go on showing "Standard" for a texture
    // from "fire".
    List(IDC_TEXTURE_FOLDER_LIST).GetLBText(List(IDC_TEXTURE_FOLDER_LIST).GetCurSel(), folder);
    EXPECT_EQ(folder, "fire");

    // Cancel keeps the texture.
    dialogs.AnswerFile(std::nullopt);
    Press(IDC_TEXTURE_PREVIEW);
    EXPECT_EQ(FieldText(e.params.textureName), "flame01");
}

TEST_F(AdvancedEmitDlgFilesTest, TheViewTimerShowsTheLiveParticleCount)
{
    EmitterRecord& e = Emitter(0, 0);
    e.params.frequency = 10.0f;
    StartEmitterRecord(e, 0.0f);
    SetEmitterPosition(e.emitterId, {0, 0, 0});
    UpdateAllEmitters(1.0f);
    // Makes sure that the text is compared with a real count; a dialog that showed 0 all the time
    // would pass otherwise.
    ASSERT_GT(LiveParticleCount(), 0);
    ShowLiveParticleCount();
    EXPECT_EQ(Text(IDC_ACTIVE_PARTICLES), std::to_string(LiveParticleCount()));
    DeleteAllParticles();
    ShowLiveParticleCount();
    EXPECT_EQ(Text(IDC_ACTIVE_PARTICLES), "0");
}

// A changed system is asked for before Clear drops it: Cancel keeps it, a
// refused save keeps it, Yes writes it, No drops it.
TEST_F(AdvancedEmitDlgFilesTest, ChangedSystemIsAskedForBeforeItIsDropped)
{
    WritePsf("fire", {PsfEmitterFixture{}});
    // Goes back to the state on disk. The row gets its name before the load that uses it, and
    // Refresh comes after the load so that the dialog points to the new record.
    auto reload = [] {
        g_editorCore.SetObjectParticleSystem(0, "fire");
        g_editorCore.LoadParticleSystem(0);
        g_emitterWindow.Refresh(false, true);
        g_emitterWindow.selectedEmitter = 0;
    };
    reload();
    ASSERT_EQ(dialog().currentEmitter, &Emitter(0, 0));
    const std::string question = "Do you want to save the changes to the particle system \"fire.psf\"?";

    // Showing the emitter writes its texts back but changes nothing.
    Press(IDC_EMPTY_SYSTEM);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Row(0).emitterCount, 0);

    reload();
    dialog().SetDlgItemText(IDC_PARTICLE_LIFE, "7");
    boxes.Answer(IDCANCEL);
    Press(IDC_EMPTY_SYSTEM);
    // The first emptying showed no box, so this is the first question. Cancel must leave both the
    // emitter and the typed life of 7 in place.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, question);
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    ASSERT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(Emitter(0, 0).params.particleLife, 7.0f);

    const std::string path = g_editorCore.GetParticleFilePath("fire");
    const std::string before = ReadFileBytes(FilePath("fire"));
    EditorCore::SetFileReadOnly(path.c_str(), true);
    // Two answers are needed: Yes to the question and OK to the message about the failed save.
    // With the earlier box that makes three.
    boxes.Answer(IDYES);
    boxes.Answer(IDOK);
    Press(IDC_EMPTY_SYSTEM);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_NE(boxes.Shown()[2].text.find("read-only"), std::string::npos);
    EXPECT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(ReadFileBytes(FilePath("fire")), before);
    // Made writable again so that the next Yes can save over the file.
    EditorCore::SetFileReadOnly(path.c_str(), false);

    boxes.Answer(IDYES);
    Press(IDC_EMPTY_SYSTEM);
    EXPECT_EQ(Row(0).emitterCount, 0);
    // The life of 7 can now only come from the file, which shows that Yes wrote the edit before
    // the system was dropped.
    reload();
    ASSERT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(Emitter(0, 0).params.particleLife, 7.0f);

    // No drops the edit; names, flags and new emitters are edits too.
    const std::string saved = ReadFileBytes(FilePath("fire"));
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"name", [] { dialog().SetDlgItemText(IDC_EMITTER_NAME, "sparks"); }},
        {"flag",
         [] {
             // Flips the box whatever its state, so that the press really changes a flag.
             dialog().flagBoxes[0].SetCheck(1 - dialog().flagBoxes[0].GetCheck());
             Press(IDC_RANDOM_TEXTURE_FRAME);
         }},
        {"new emitter", [] { Press(IDC_INSERT_EMITTER); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply();
        // Boxes of earlier edits are still in the list, so only the growth by one is checked.
        const std::size_t shown = boxes.Shown().size();
        boxes.Answer(IDNO);
        Press(IDC_EMPTY_SYSTEM);
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(Row(0).emitterCount, 0);
        EXPECT_EQ(ReadFileBytes(FilePath("fire")), saved);
        // Emptying left no emitter, and the next edit needs one that is unchanged from the file.
        reload();
    }
}

} // namespace
