/*
 * Drives the animation dialog through its controls and checks what follows in the clip, the editor
 * core, the tree, the message boxes and the files on disk. The fixture builds the dialog on global
 * objects, so its destructor has to undo what a test left in them. A test usually opens a mesh,
 * then a clip, then selects a row, because the detail controls edit the event of the selected row.
 * Answers for file dialogs and message boxes are queued before the action that raises them, and
 * the recorded boxes and requests are checked afterwards.
 */
#include "EditorResources.h"
#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/AnimationPack.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/LogChannels.h"
#include "foundation/Matrix4.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/TextNumbers.h"
#include "testing/AniFixture.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/FileSizeLimit.h"
#include "testing/MeshFixture.h"
#include "testing/PsfFixture.h"
#include "testing/QtClippedTexts.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QTreeWidget>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The controls that must all be hidden while a node, not an event row, is selected. A control
// added to the detail panel belongs here too, or the check for the empty panel will not see it.
constexpr int kDetailControls[] = {
    IDC_ENTRY_TIME_LABEL, IDC_ENTRY_TIME, IDC_ENTRY_FILE_LABEL, IDC_ENTRY_FILE,
    IDC_BROWSE_SOUND_FILE, IDC_USE_ANIMATION_TIME, IDC_ANIMATION_EMITTER, IDC_ANIMATION_EMITTER_LABEL,
    IDC_SOUND_GROUP, IDC_SOUND_PARAMETER_1_LABEL, IDC_SOUND_PARAMETER_2_LABEL, IDC_LOOP_COUNT_LABEL,
    IDC_3D_SOUND, IDC_SOUND_PARAMETER_1, IDC_SOUND_PARAMETER_2, IDC_LOOP_COUNT};

// The parent is an index into the clip's own object list. The default -1 stands for no parent and
// is used for hull, while the other objects of WalkClip pass 0, the position of hull.
FixtureAniObject Still(const std::string& name, std::int32_t parent = -1)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    return o;
}

// The clip of the test mesh: its three objects and one more.
FixtureAni WalkClip()
{
    FixtureAni ani;
    // The fixture counts in milliseconds and the loaded clip in seconds, so 1500 is read back as a
    // length of 1.5. The order of the objects matters to the tests below: particle events name
    // them by index, with 1 for arm and 2 for part_fire. The surplus object extra has no partner
    // in the mesh, and the clip must attach all the same.
    ani.lengthMs = 1500;
    ani.objects = {Still("hull"), Still("arm", 0), Still("part_fire", 0), Still("extra", 0)};
    return ani;
}

// The editor core with "m.msh" (hull, arm and the attachment point
// part_fire) opened in a fresh folder, and the dialog made from its template.
class AnimationDlgTest : public ::testing::Test {
protected:
    // The order counts: Qt needs its application object before a widget is made, and the resource
    // module has to be set before Create looks up the template. Particle systems left by an
    // earlier test are destroyed before this one starts to count its own.
    AnimationDlgTest()
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        DestroyAllParticleSystems();
        g_editorCore.gameFolder = dir.Path().string();
        EXPECT_TRUE(dialog().Create(IDD_ANIMATION));
    }
    // The dialog and the core are globals that outlive the test, so remembered folders, mesh and
    // tree are reset by hand; SaveAsWritesAndAttachesTheNewFile, for example, leaves "copies" as
    // the last animation folder. The resource module is taken away last, when the window made from
    // it is gone.
    ~AnimationDlgTest() override
    {
        dialog().DestroyWindow();
        g_editorCore.ReleaseMesh();
        g_editorCore.gameFolder.clear();
        dialog().lastAnimationFolder.clear();
        dialog().lastSoundFolder.clear();
        dialog().FillTree();
        DestroyAllParticleSystems();
        SetResourceModule(nullptr);
    }

    // These helpers go through globals and are static, so lambdas without a capture can call them,
    // as the time collectors in the rescale and typed-time tests do.
    static CAnimationDlg& dialog() { return g_animationDlg; }
    static EditorCore& core() { return g_editorCore; }
    static CTreeCtrl& tree() { return dialog().tree; }
    static std::string Text(int id) { return dialog().GetDlgItemText(id); }
    static bool Enabled(int id) { return dialog().GetDlgItem(id)->IsWindowEnabled(); }
    // The dialog itself is not shown in most tests, so isVisible would be false for all its
    // controls. isVisibleTo asks whether the control would appear once the dialog does, which is
    // what the detail panel decides.
    static bool Shown(int id) { return dialog().GetDlgItem(id)->GetWidget()->isVisibleTo(dialog().GetWidget()); }
    // The click goes straight to the dialog's notification handler and not through the widget. A
    // check box therefore does not toggle by itself: a test sets its state with CheckDlgButton
    // first and then calls Press.
    static void Press(int id) { dialog().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Dereferences the core's current pointer at each call, so a clip must be attached. A
    // reference taken from it belongs to that clip and must not be used once another one is opened
    // or this one is closed.
    static KeyframeAnimation& Clip() { return *core().animationClip; }

    // Without the attachment the mesh lacks the dummy part_fire, and the tree gets no Particles
    // node. A failed ASSERT leaves this helper but not the calling test, which then goes on
    // without a mesh; the same holds for OpenWalk.
    static void OpenMesh(bool withAttachment = true)
    {
        FixtureMesh mesh;
        mesh.objects = {MakeUntexturedObject("hull", 3), MakeUntexturedObject("arm", 3)};
        if (withAttachment)
            mesh.objects.push_back(MakeDummyObject("part_fire"));
        WriteMeshFixture("m.msh", mesh);
        ASSERT_TRUE(core().OpenFile("m.msh"));
    }
    // Opens the clip through "Open Animation" and the scripted file dialog.
    void Open(const std::string& path)
    {
        // The answer is queued first because the press runs the whole opening, file dialog
        // included, before it returns. A test that expects a message box has to queue that answer
        // before calling Open for the same reason.
        files.AnswerFile(path);
        Press(IDC_OPEN_ANIMATION);
    }
    // Writes walk.ani anew at each call, so a test that loops over cases starts every pass from
    // the given fixture and not from what an earlier pass saved.
    void OpenWalk(const FixtureAni& ani = WalkClip())
    {
        WriteAniFixture("walk.ani", ani);
        Open("walk.ani");
        ASSERT_EQ(core().animationLoaded, 1u);
    }

    // Gives the direct children in the order the tree shows them. That is text order and can
    // differ from the order of the events in the clip, which SoundTimes follows.
    static std::vector<std::string> Rows(HTREEITEM node)
    {
        std::vector<std::string> rows;
        for (HTREEITEM row = tree().GetChildItem(node); row; row = tree().GetNextSiblingItem(row))
            rows.push_back(tree().GetItemText(row));
        return rows;
    }
    // Counts from 0 and gives null when the node has too few children: with k = 1 the loop steps
    // once and stops at the second row. The position holds only until the next re-sort, so a test
    // that edits a time keeps the handle instead.
    static HTREEITEM Row(HTREEITEM node, int k)
    {
        HTREEITEM row = tree().GetChildItem(node);
        while (row && k-- > 0)
            row = tree().GetNextSiblingItem(row);
        return row;
    }
    static std::vector<float> SoundTimes()
    {
        std::vector<float> times;
        for (int i = 0; i < Clip().GetSoundEventCount(); ++i)
            times.push_back(Clip().GetSoundEvent(i)->time);
        return times;
    }

    // Members are destroyed in reverse order after the destructor's body, so the folder declared
    // first goes last, when the dialog and the core have let go of their files. The tests write
    // relative names such as "walk.ani" and expect to find them under this folder.
    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs files;
};

// Follows one clip that fits, then three that do not. A mismatch is stricter than a damaged file:
// the clip that was attached before is dropped as well, and the dialog returns to its state
// without a clip, while the mesh stays open.
TEST_F(AnimationDlgTest, AClipAttachesWhenEveryMeshObjectHasExactlyOneClipObjectOfItsName)
{
    OpenMesh();
    EXPECT_EQ(dialog().GetWindowText(), "Animation");
    EXPECT_FALSE(Enabled(IDC_ANIMATION_TREE));

    OpenWalk();
    EXPECT_FLOAT_EQ(core().animationLength, 1.5f);
    EXPECT_TRUE(core().animationManager->HasContent());
    EXPECT_EQ(dialog().clip, core().animationClip);
    EXPECT_EQ(dialog().GetWindowText(), std::string("Animation - ") + Clip().GetString(0));
    EXPECT_NE(dialog().GetWindowText().find("walk.ani"), std::string::npos);
    EXPECT_TRUE(Enabled(IDC_ANIMATION_TREE));
    ASSERT_EQ(files.FileRequests().size(), 1u);
    EXPECT_TRUE(files.FileRequests()[0].open);
    EXPECT_EQ(files.FileRequests()[0].defaultExtension, "ani");
    EXPECT_EQ(files.FileRequests()[0].filter, "Animation files (*.ani)|*.ani||");

    struct Case {
        const char* what;
        std::vector<FixtureAniObject> objects;
        bool missing; // a clip without objects (a file that is no chunk file is damaged)
    };
    // The clip's objects must cover the mesh's: hull, arm and part_fire. "ARM" next to "arm"
    // counts as a second arm, so names are compared without regard to case. The third case has no
    // file at all and must end in the same box, not in one about reading.
    const Case cases[] = {
        {"arm missing", {Still("hull"), Still("part_fire", 0)}, false},
        {"arm twice", {Still("hull"), Still("arm", 0), Still("ARM", 0), Still("part_fire", 0)}, false},
        {"no file", {}, true},
    };
    // Every pass begins with a clip attached, first walk.ani and later the corrected bad.ani of
    // the pass before. The null pointers expected below therefore show that the refused open
    // released it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureAni ani = WalkClip();
        ani.objects = c.objects;
        // The previous pass left a corrected bad.ani behind, so for the missing file it has to be
        // removed and not merely left unwritten.
        if (c.missing)
            std::filesystem::remove("bad.ani");
        else
            WriteAniFixture("bad.ani", ani);
        // The number of boxes before the action is also the index of the next one. The ASSERT
        // after the action both proves that exactly one box came and guards the indexing; the
        // tests below use the same pattern.
        const std::size_t seen = boxes.Shown().size();
        boxes.Answer(IDOK);
        Open("bad.ani");
        ASSERT_EQ(boxes.Shown().size(), seen + 1);
        const ScriptedMessageBoxes::Box& box = boxes.Shown()[seen];
        // The beginning and the end of the text are matched separately, which leaves open whether
        // a folder stands before bad.ani.
        EXPECT_EQ(box.text.substr(0, 11), "Animation <");
        EXPECT_NE(box.text.find("bad.ani> \nis not for mesh <m.msh>"), std::string::npos)
            << box.text;
        EXPECT_EQ(box.caption, "Animation file error");
        EXPECT_EQ(box.flags, unsigned(MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
        EXPECT_EQ(core().animationLoaded, 0u);
        EXPECT_EQ(core().animationClip, nullptr);
        EXPECT_EQ(dialog().clip, nullptr);
        EXPECT_FALSE(core().animationManager->HasContent());
        EXPECT_EQ(dialog().GetWindowText(), "Animation");
        EXPECT_FALSE(Enabled(IDC_ANIMATION_TREE));
        EXPECT_FALSE(Enabled(IDC_SAVE_ANIMATION));
        EXPECT_EQ(core().meshReady, 1u);

        // The corrected file of the same name is read again, not taken from the cache.
        WriteAniFixture("bad.ani", WalkClip());
        Open("bad.ani");
        EXPECT_EQ(core().animationLoaded, 1u);
        EXPECT_TRUE(Enabled(IDC_ANIMATION_TREE));
    }
}

// Writes bad.ani: walk.ani with the damage done to its chunks.
void WriteDamagedWalk(const std::function<void(std::vector<FixtureChunk>&)>& damage)
{
    // The damage is done to the list of chunks before it is turned into bytes. The result is still
    // a chunk file that can be walked, with the fault in the contents, unlike the cases that cut
    // or replace the bytes of the whole file.
    std::vector<FixtureChunk> chunks = MakeAniChunks(WalkClip());
    damage(chunks);
    WriteFileBytes("bad.ani", MakeChunkFileBytes(chunks));
}

// The title bar names the clip's file with '/' and in the case on disk,
// however the file was asked for.
TEST_F(AnimationDlgTest, TheTitleShowsTheClipsPathAsTheDiskHasIt)
{
    OpenMesh();
    std::filesystem::create_directories("Models");
    WriteAniFixture("Models/Walk.ani", WalkClip());
    // Asks for the file with backslashes and in lower case, while it was created as
    // Models/Walk.ani. The expected title has the spelling from the disk, so it cannot have been
    // copied from the request. The widget's own title is read, as that is the text on the screen.
    Open(WindowsForm(dir.Path()) + "\\models\\walk.ani");
    ASSERT_EQ(core().animationLoaded, 1u);
    EXPECT_EQ(dialog().GetWidget()->windowTitle().toStdString(),
              "Animation - " + (dir.Path() / "Models" / "Walk.ani").string());
}

// Runs every kind of damage twice, over an attached clip and over none. Unlike a clip that does
// not match the mesh, a damaged one is refused before anything is released, so the pointers, the
// flags and the tree must be as they were.
TEST_F(AnimationDlgTest, ADamagedClipIsRefusedAndWhatWasAttachedStays)
{
    OpenMesh();
    using Chunks = std::vector<FixtureChunk>;
    // MatchesRegex compares the whole text, so the pattern covers the message from its first to
    // its last character and leaves only the folder before bad.ani open. All the damaged files on
    // disk share this message; the pack case has its own.
    const char* const kCutShort = "Invalid format animation .*bad\\.ani - probably not complete export";
    struct Case {
        const char* what;
        // The name given to the file dialog. It need not be the file that write produces: the pack
        // case writes output.pck and then asks for packed.ani, which is not on disk as a file of
        // its own.
        const char* chosen;
        std::function<void()> write;
        const char* message; // a regular expression
    };
    // The timekey chunk holds eight elements for an object. Resizing it to 8 * 3 keeps 24, enough
    // for three of the four objects, so the last one runs out of data. The case before it cuts the
    // bytes of the file after the first 24 and so breaks the chunk structure itself.
    const Case cases[] = {
        {"empty", "bad.ani", [] { WriteFileBytes("bad.ani", ""); }, kCutShort},
        {"no chunk file", "bad.ani", [] { WriteFileBytes("bad.ani", "no chunks here"); }, kCutShort},
        {"cut inside its first chunk", "bad.ani",
            [] { WriteFileBytes("bad.ani", MakeChunkFileBytes(MakeAniChunks(WalkClip())).substr(0, 24)); },
            kCutShort},
        {"cut short", "bad.ani",
            [] { WriteDamagedWalk([](Chunks& c) { FindFixtureChunk(c, "timekey")->elements.resize(8 * 3); }); },
            kCutShort},
        {"a track without keys", "bad.ani",
            [] {
                WriteDamagedWalk([](Chunks& c) {
                    // Index 8 + 4 and 8 + 5 lie in the second group of eight, which is arm's.
                    // Emptying two elements keeps their number right, so a check of the element
                    // count alone would not notice this damage.
                    std::vector<std::string>& keys = FindFixtureChunk(c, "timekey")->elements;
                    keys[8 + 4] = keys[8 + 5] = "";
                });
            },
            kCutShort},
        {"a parent index out of range", "bad.ani",
            [] {
                WriteDamagedWalk([](Chunks& c) {
                    // The clip has the objects 0 to 3, so a parent index of 9 points past the end.
                    // Element 1 is the entry of arm; following its parent without a range check
                    // would read outside the list.
                    FindFixtureChunk(c, "meshinfo")->elements[1] = BytesOf(std::vector<std::int32_t>{0, 9});
                });
            },
            kCutShort},
        {"a pack clip without its record", "packed.ani",
            [] {
                // The pack lists packed.ani under its animation chunk but holds no data for it.
                // The pack has to be reopened after writing, so that the next open looks into this
                // file.
                WriteFileBytes("output.pck", MakeChunkFileBytes({{"animation", -1, {TextElement("packed.ani")}}}));
                ReopenAnimationPack("output.pck");
            },
            "Animation pack output\\.pck: clip packed\\.ani is damaged and stays empty"},
    };
    for (const bool attached : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (attached ? " over walk.ani" : " over no clip"));
            // Closing brings the second round to a state without a clip. Nothing was edited, so
            // neither the close nor the repeated open asks to save, and the one queued answer is
            // left for the error box.
            if (attached)
                OpenWalk();
            else
                Press(IDC_CLOSE_ANIMATION);
            // Null in the round without a clip. Comparing the pointer afterwards shows that the
            // same clip object stayed attached and was not read anew from walk.ani.
            KeyframeAnimation* before = core().animationClip;
            c.write();
            const std::size_t seen = boxes.Shown().size();
            boxes.Answer(IDOK);
            Open(c.chosen);

            ASSERT_EQ(boxes.Shown().size(), seen + 1);
            const ScriptedMessageBoxes::Box& box = boxes.Shown()[seen];
            EXPECT_THAT(box.text, testing::MatchesRegex(c.message));
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.flags, unsigned(MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL));
            EXPECT_EQ(core().animationClip, before);
            EXPECT_EQ(dialog().clip, before);
            EXPECT_EQ(core().animationLoaded, attached ? 1u : 0u);
            EXPECT_EQ(core().animationManager->HasContent(), attached);
            EXPECT_EQ(Enabled(IDC_ANIMATION_TREE), attached);
            EXPECT_EQ(core().meshReady, 1u);
            // A refused clip must not stay in the cache, or the next request for that name would
            // be given the damaged one without reading the file again. String 0 of a clip holds
            // its path, so the list is searched by name.
            for (const KeyframeAnimation* cached = ClipCache::GetHead(); cached; cached = cached->GetNext())
                EXPECT_THAT(cached->GetString(0), testing::Not(testing::HasSubstr(c.chosen)));
        }
    }
    // The open pack is global state and would be consulted by later tests. Reopening under a name
    // that is not written anywhere here leaves no packed.ani to be found.
    ReopenAnimationPack("none.pck");
}

// These faults lie between a damaged file and a mismatch: the box has the caption "Error", as for
// damage, but the clip attached before is dropped, as for a mismatch.
TEST_F(AnimationDlgTest, AClipNamingAnObjectTwiceOrAParentItLacksIsRefusedLikeAMismatch)
{
    OpenMesh();
    FixtureAni twice = WalkClip();
    // The duplicated object is extra, which the mesh does not have, so the refusal cannot come
    // from comparing the clip with the mesh. The duplicate alone has to be enough.
    twice.objects.push_back(Still("extra", 0));
    FixtureAni orphan = WalkClip();
    // Five names are listed but only four objects exist. The object extra gets parent 4, which is
    // in range for the names and leads to "ghost", a name without an object; a range check on the
    // list would let it pass.
    orphan.listedNames = {"hull", "arm", "part_fire", "extra", "ghost"};
    orphan.objects[3].parent = 4;
    struct Case {
        const char* what;
        FixtureAni ani;
        const char* message; // a regular expression
    };
    const Case cases[] = {
        {"an object twice", twice, "Object extra used 2 times in animation .*"},
        {"a parent that is no object", orphan, "Have no animation for meshes\n\\(ghost,\\) in .*"},
    };
    // Each case opens walk.ani again first, so there is an attached clip whose release the null
    // pointers below can show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWalk();
        WriteAniFixture("odd.ani", c.ani);
        const std::size_t seen = boxes.Shown().size();
        boxes.Answer(IDOK);
        Open("odd.ani");
        ASSERT_EQ(boxes.Shown().size(), seen + 1);
        EXPECT_THAT(boxes.Shown()[seen].text, testing::MatchesRegex(c.message));
        EXPECT_EQ(boxes.Shown()[seen].caption, "Error");
        EXPECT_EQ(core().animationLoaded, 0u);
        EXPECT_EQ(core().animationClip, nullptr);
        EXPECT_EQ(dialog().clip, nullptr);
        EXPECT_FALSE(core().animationManager->HasContent());
        EXPECT_FALSE(Enabled(IDC_ANIMATION_TREE));
        EXPECT_EQ(core().meshReady, 1u);
    }
}

TEST_F(AnimationDlgTest, WithoutAMeshOpenAnimationDoesNothing)
{
    // The file is there, so its absence cannot be the reason that nothing opens. The button, the
    // handler and the menu command are tried in turn with no file answer queued, and the empty
    // request list shows that none of them got as far as the dialog.
    WriteAniFixture("walk.ani", WalkClip());
    Press(IDC_OPEN_ANIMATION);
    dialog().OnOpenAnimation();
    CDravolinth2000View view;
    // The command counts as handled although it does nothing, so it is not passed on to another
    // handler.
    EXPECT_TRUE(view.OnCmdMsg(ID_OPEN_ANIMATION, CommandPass::Execute, nullptr));
    EXPECT_TRUE(files.FileRequests().empty());
    EXPECT_EQ(core().animationLoaded, 0u);
    EXPECT_FALSE(core().animationManager->HasContent());

    // With a mesh the menu command opens as the button does.
    OpenMesh();
    files.AnswerFile("walk.ani");
    EXPECT_TRUE(view.OnCmdMsg(ID_OPEN_ANIMATION, CommandPass::Execute, nullptr));
    EXPECT_EQ(core().animationLoaded, 1u);
}

TEST_F(AnimationDlgTest, RowsStandUnderTheirNodesInTextOrder)
{
    FixtureAni ani = WalkClip();
    // The fields are kind, the two parameters, the loop count, the time and the name: {1, 100,
    // 200, 1, 5.0f, "step.wav"} shows as "[ 5.00] step.wav (3D 100,200,1)". The times are
    // deliberately out of order, since the tree has to sort the rows itself.
    ani.soundEvents = {{1, 100, 200, 1, 5.0f, "step.wav"}, {0, 64, 32, 2, 0.5f, "hit.wav"},
                       {1, 100, 200, 1, 100.0f, "late.wav"}, {1, 100, 200, 1, 20.0f, "bell.wav"}};
    // Object 1 is arm. Index 7 is past the four objects of the clip and its name is empty, so that
    // row has nothing on either side of the dash.
    ani.particleEvents = {{1, 0.25f, "fire"}, {7, 1.0f, ""}};
    struct Case {
        const char* what;
        bool attachment;
    };
    // In the second pass the mesh has no attachment point but the clip still has part_fire, which
    // is just one more surplus object. The particle events stay in the clip although no node shows
    // them, so saving would not lose them through the missing node.
    for (const Case& c : {Case{"with an attachment point", true}, Case{"without", false}}) {
        SCOPED_TRACE(c.what);
        OpenMesh(c.attachment);
        OpenWalk(ani);
        HTREEITEM sounds = tree().GetRootItem();
        EXPECT_EQ(tree().GetItemText(sounds), "Sounds");
        // 100 s is wider than five characters and sorts before 20 s.
        EXPECT_EQ(Rows(sounds), (std::vector<std::string>{"[ 0.50] hit.wav (2D 64,32,2)", "[ 5.00] step.wav (3D 100,200,1)",
                                                          "[100.00] late.wav (3D 100,200,1)",
                                                          "[20.00] bell.wav (3D 100,200,1)"}));
        HTREEITEM particles = tree().GetNextSiblingItem(sounds);
        if (c.attachment) {
            ASSERT_NE(particles, nullptr);
            EXPECT_EQ(tree().GetItemText(particles), "Particles");
            // An object index past the clip's objects names no object.
            EXPECT_EQ(Rows(particles), (std::vector<std::string>{"[ 0.25] arm - fire", "[ 1.00]  - "}));
            EXPECT_TRUE(Enabled(IDC_ANIMATION_EMITTER));
        } else {
            EXPECT_EQ(particles, nullptr);
            EXPECT_EQ(dialog().particlesNode, nullptr);
            EXPECT_FALSE(Enabled(IDC_ANIMATION_EMITTER));
            EXPECT_EQ(Clip().GetParticleEventCount(), 2);
        }
        // The next pass writes another mesh under the same name, so the first one is released
        // before m.msh is replaced and opened again.
        core().ReleaseMesh();
    }
}

TEST_F(AnimationDlgTest, TheDetailPanelFollowsTheSelectedRow)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{0, 64, 32, 2, 0.5f, "hit.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    OpenWalk(ani);
    HTREEITEM sounds = tree().GetRootItem();
    HTREEITEM particles = tree().GetNextSiblingItem(sounds);

    // Selecting the node itself leaves no event to edit: the whole panel is hidden and Remove is
    // off. Insert stays on, because the node already says which list a new event belongs to.
    tree().SelectItem(sounds);
    for (int id : kDetailControls)
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_FALSE(Enabled(IDC_REMOVE_ENTRY));
    EXPECT_TRUE(Enabled(IDC_INSERT_ENTRY));
    EXPECT_TRUE(Enabled(IDC_SAVE_ANIMATION) && Enabled(IDC_SAVE_ANIMATION_AS));

    tree().SelectItem(Row(sounds, 0));
    EXPECT_TRUE(Shown(IDC_ENTRY_TIME) && Shown(IDC_ENTRY_FILE) && Shown(IDC_SOUND_GROUP) && Shown(IDC_LOOP_COUNT) &&
                Shown(IDC_3D_SOUND));
    EXPECT_FALSE(Shown(IDC_ANIMATION_EMITTER) || Shown(IDC_ANIMATION_EMITTER_LABEL));
    EXPECT_TRUE(Enabled(IDC_REMOVE_ENTRY));
    // The edit shows the shortest form, "0.5", where the row shows "[ 0.50]". Both come from the
    // same time but from different formatters.
    EXPECT_EQ(Text(IDC_ENTRY_TIME), "0.5");
    EXPECT_EQ(Text(IDC_ENTRY_FILE), "hit.wav");
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_1_LABEL), "2D Volume");
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_2_LABEL), "2D Panning");
    EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_3D_SOUND), 0u);
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_1) + "," + Text(IDC_SOUND_PARAMETER_2) + "," + Text(IDC_LOOP_COUNT), "64,32,2");

    tree().SelectItem(Row(particles, 0));
    // The browse button remains for particle rows, although its control name speaks of sound. Only
    // the sound group and its controls give way to the emitter combo.
    EXPECT_TRUE(Shown(IDC_ENTRY_TIME) && Shown(IDC_ANIMATION_EMITTER) && Shown(IDC_ANIMATION_EMITTER_LABEL) &&
                Shown(IDC_BROWSE_SOUND_FILE));
    EXPECT_FALSE(Shown(IDC_SOUND_GROUP) || Shown(IDC_3D_SOUND));
    EXPECT_EQ(Text(IDC_ENTRY_TIME), "0.25");
    EXPECT_EQ(Text(IDC_ENTRY_FILE), "fire");
    // "arm" begins no entry: the combo lists only part_fire.
    EXPECT_EQ(dialog().particleCombo.GetCurSel(), -1);
    // A change while the combo has no selection keeps the event's object.
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "smoke");
    EXPECT_EQ(Clip().GetParticleEvent(0)->objectIndex, 1u);
    EXPECT_STREQ(Clip().GetParticleEvent(0)->GetName(), "smoke");
    EXPECT_EQ(tree().GetItemText(Row(particles, 0)), "[ 0.25] arm - smoke");
    // Choosing part_fire moves the event there; an empty name is none.
    dialog().particleCombo.SetCurSel(0);
    // Setting the selection from code sends no notification, as with a Windows combo box, so the
    // test sends CBN_SELCHANGE itself. The combo's entry 0 is part_fire, which is object 2 of the
    // clip: the handler has to translate the entry into an object index and must not store the
    // position.
    dialog().OnChildNotify(IDC_ANIMATION_EMITTER, CBN_SELCHANGE, nullptr, nullptr);
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "");
    EXPECT_EQ(Clip().GetParticleEvent(0)->objectIndex, 2u);
    EXPECT_EQ(Clip().GetParticleEvent(0)->name, kNoName);
    EXPECT_EQ(tree().GetItemText(Row(particles, 0)), "[ 0.25] part_fire - ");

    // 0.125 is exact in binary, so the time can pass through the edit's text and back and still be
    // compared for equality.
    core().animationTime = 0.125f;
    Press(IDC_USE_ANIMATION_TIME);
    EXPECT_EQ(Text(IDC_ENTRY_TIME), "0.125");
    EXPECT_EQ(Clip().GetParticleEvent(0)->time, 0.125f);

    // Enter and Escape leave the dialog open.
    dialog().ShowWindow(SW_SHOW);
    // The dialog is created hidden, so it is shown first; otherwise the visibility check after the
    // two keys could not tell a closed dialog from one that was never open.
    dialog().OnDialogKey(VK_RETURN);
    dialog().OnDialogKey(VK_ESCAPE);
    EXPECT_TRUE(dialog().IsWindowVisible());
}

TEST_F(AnimationDlgTest, EveryTextFitsItsControl)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{0, 64, 32, 2, 0.5f, "hit.wav"}, {1, 100, 200, 1, 0.75f, "boom.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    OpenWalk(ani);
    HTREEITEM sounds = tree().GetRootItem();
    // Both sound kinds' parameter labels, and the particle row's combo.
    for (HTREEITEM row : {Row(sounds, 0), Row(sounds, 1), Row(tree().GetNextSiblingItem(sounds), 0)}) {
        tree().SelectItem(row);
        // The row has to be selected first, since it decides which controls are shown and which
        // labels they carry. The message names the row, because the same controls are checked
        // three times.
        EXPECT_THAT(ClippedControlTexts(*dialog().GetWidget()), ::testing::IsEmpty()) << tree().GetItemText(row);
    }
}

TEST_F(AnimationDlgTest, InsertAddsAnEventToTheSelectedNodesList)
{
    OpenMesh();
    OpenWalk();
    HTREEITEM sounds = tree().GetRootItem();
    HTREEITEM particles = tree().GetNextSiblingItem(sounds);

    // With nothing selected there is no list to add to, so Insert must leave both lists empty and
    // not fall back on one of them.
    tree().SelectItem(nullptr);
    Press(IDC_INSERT_ENTRY);
    EXPECT_EQ(Clip().GetSoundEventCount() + Clip().GetParticleEventCount(), 0);

    tree().SelectItem(sounds);
    Press(IDC_INSERT_ENTRY);
    ASSERT_EQ(Clip().GetSoundEventCount(), 1);
    const SoundTrackEvent& sound = *Clip().GetSoundEvent(0);
    // A new sound starts as 3D with range 100, falloff 200 and one loop. These defaults pass the
    // check made at saving, where a falloff below the range is refused.
    EXPECT_EQ(sound.kind, 1);
    EXPECT_EQ(sound.parameter1, 100u);
    EXPECT_EQ(sound.parameter2, 200u);
    EXPECT_EQ(sound.loopCount, 1u);
    // The name is empty, so the space after the bracket and the one before the parenthesis meet
    // and the row has two spaces there.
    EXPECT_EQ(Rows(sounds), std::vector<std::string>{"[ 0.00]  (3D 100,200,1)"});
    EXPECT_EQ(tree().GetSelectedItem(), Row(sounds, 0));
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_1_LABEL), "3D Range");
    EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_3D_SOUND), 1u);

    // From a row of the node too.
    tree().SelectItem(Row(sounds, 0));
    Press(IDC_INSERT_ENTRY);
    EXPECT_EQ(Clip().GetSoundEventCount(), 2);
    // Rows find their event by its id, which is kept as the row's tag. Two events with one id
    // would make an edit or a removal hit the wrong one.
    EXPECT_NE(Clip().GetSoundEvent(0)->id, Clip().GetSoundEvent(1)->id);

    tree().SelectItem(particles);
    Press(IDC_INSERT_ENTRY);
    ASSERT_EQ(Clip().GetParticleEventCount(), 1);
    // A new particle event is put on the first attachment point. That is part_fire, object 2 of
    // the clip, and not object 0.
    EXPECT_EQ(Clip().GetParticleEvent(0)->objectIndex, 2u);
    EXPECT_EQ(Clip().GetParticleEvent(0)->name, kNoName);
    EXPECT_EQ(Rows(particles), std::vector<std::string>{"[ 0.00] part_fire - "});
    EXPECT_TRUE(Shown(IDC_ANIMATION_EMITTER));
    EXPECT_TRUE(boxes.Shown().empty());

    // The animated object does not know the first attachment's object.
    core().animationManager->ReleaseAll();
    boxes.Answer(IDOK);
    // The row just inserted is still selected, so this press again means the particle list. The
    // lookup fails before anything is added: both the clip and the tree keep their single entry.
    Press(IDC_INSERT_ENTRY);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "(anim_num == -1)");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(Clip().GetParticleEventCount(), 1);
    EXPECT_EQ(Rows(particles).size(), 1u);
}

// A sound's or a particle system's name typed with '/' is stored in the
// Windows form, as browsing gives it; the field keeps what was typed, and the
// row shows the name with '/'.
TEST_F(AnimationDlgTest, TypedNamesAreStoredWithBackslashes)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{1, 100, 200, 1, 1.0f, "a.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    OpenWalk(ani);
    HTREEITEM sounds = tree().GetRootItem();
    HTREEITEM particles = tree().GetNextSiblingItem(sounds);
    tree().SelectItem(Row(sounds, 0));
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "steps/stone.wav");
    EXPECT_STREQ(Clip().GetSoundEvent(0)->GetName(), "steps\\stone.wav");
    EXPECT_EQ(Text(IDC_ENTRY_FILE), "steps/stone.wav");
    EXPECT_EQ(tree().GetItemText(Row(sounds, 0)), "[ 1.00] steps\\stone.wav (3D 100,200,1)");
    // CTreeCtrl hands back the Windows form that the editor works with, while the Qt item holds
    // what the user sees. Reading both shows that the slash is a matter of display and that the
    // stored name keeps its backslash.
    auto* rows = qobject_cast<QTreeWidget*>(tree().GetWidget());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->topLevelItem(0)->child(0)->text(0).toStdString(), "[ 1.00] steps/stone.wav (3D 100,200,1)");
    tree().SelectItem(Row(particles, 0));
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "fx/smoke");
    EXPECT_STREQ(Clip().GetParticleEvent(0)->GetName(), "fx\\smoke");
}

TEST_F(AnimationDlgTest, EditingASoundRewritesItsRowAndResortsAtEveryKeystroke)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{1, 100, 200, 1, 1.0f, "a.wav"}, {1, 300, 600, 1, 3.0f, "b.wav"}};
    OpenMesh();
    OpenWalk(ani);
    // From here on the decimal sign of the locale is a comma. Typed text such as "4.5" must still
    // be read with a point, and the rows must still be written with one.
    CommaDecimalLocale comma;
    HTREEITEM sounds = tree().GetRootItem();
    // The handle of the row is kept through all the edits. It must still be the same item after
    // every re-sort, so the row is moved and not deleted and made again, which would also lose the
    // selection.
    HTREEITEM a = Row(sounds, 0);
    tree().SelectItem(a);

    // The state is set first and then reported, as Press does not toggle the box. Switching to 2D
    // changes the labels and the kind but keeps the numbers: 100 and 200 stay, now as volume and
    // panning.
    dialog().CheckDlgButton(IDC_3D_SOUND, BST_UNCHECKED);
    Press(IDC_3D_SOUND);
    EXPECT_EQ(Clip().GetSoundEvent(0)->kind, 0);
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_1_LABEL), "2D Volume");
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_2_LABEL), "2D Panning");
    EXPECT_EQ(Text(IDC_SOUND_PARAMETER_1), "100");
    EXPECT_EQ(tree().GetItemText(a), "[ 1.00] a.wav (2D 100,200,1)");

    struct Keystroke {
        const char* text;
        float time;
        int row; // of the edited event
    };
    // The other row stands at 3.00. An empty edit reads as 0 and puts the row first, "4" moves it
    // behind, "4." and "4.5" leave it there, and "2.5" brings it back. Text that is no number,
    // such as "x", also reads as 0 and raises no box.
    for (const Keystroke& k : {Keystroke{"", 0.0f, 0}, Keystroke{"4", 4.0f, 1}, Keystroke{"4.", 4.0f, 1},
                               Keystroke{"4.5", 4.5f, 1}, Keystroke{"2.5", 2.5f, 0}, Keystroke{"x", 0.0f, 0}}) {
        SCOPED_TRACE(k.text);
        dialog().SetDlgItemText(IDC_ENTRY_TIME, k.text);
        EXPECT_EQ(Clip().GetSoundEvent(0)->time, k.time);
        EXPECT_EQ(Row(sounds, k.row), a);
        EXPECT_EQ(tree().GetSelectedItem(), a);
    }
    dialog().SetDlgItemText(IDC_SOUND_PARAMETER_1, "50");
    dialog().SetDlgItemText(IDC_SOUND_PARAMETER_2, "abc");
    dialog().SetDlgItemText(IDC_LOOP_COUNT, "3");
    const SoundTrackEvent& edited = *Clip().GetSoundEvent(0);
    EXPECT_EQ(edited.parameter1, 50u);
    EXPECT_EQ(edited.parameter2, 0u);
    EXPECT_EQ(edited.loopCount, 3u);
    // The time is 0.00 because "x" was the last thing typed into it, and "abc" became 0 in the
    // second parameter. The neighbour's values are checked too, so an edit written to the wrong
    // event would show.
    EXPECT_EQ(tree().GetItemText(a), "[ 0.00] a.wav (2D 50,0,3)");
    EXPECT_EQ(Clip().GetSoundEvent(1)->parameter1, 300u);
}

// A typed time that a float cannot hold is refused with a box: the event,
// its row and the edit keep the time it had, and Rescale still takes a ratio.
TEST_F(AnimationDlgTest, ATypedTimeThatIsNoFiniteFloatIsRefused)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{1, 100, 200, 1, 0.5f, "a.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    OpenWalk(ani);
    HTREEITEM sounds = tree().GetRootItem();
    HTREEITEM particles = tree().GetNextSiblingItem(sounds);
    // Tells the two kinds of row apart by their parent: the first root item is the Sounds node,
    // and any other parent is taken for Particles. Each list holds one event here, so index 0 is
    // enough.
    const auto time = [](HTREEITEM row) {
        return tree().GetParentItem(row) == tree().GetRootItem() ? Clip().GetSoundEvent(0)->time
                                                                : Clip().GetParticleEvent(0)->time;
    };
    for (HTREEITEM row : {Row(sounds, 0), Row(particles, 0)}) {
        tree().SelectItem(row);
        // Typing a good time first gives the refusals something to return to. 1.75 is exact in a
        // float and prints as "1.75", so the clip, the edit and the row can be compared without a
        // tolerance.
        dialog().SetDlgItemText(IDC_ENTRY_TIME, "1.75");
        ASSERT_EQ(time(row), 1.75f);
        const std::string shown = tree().GetItemText(row);
        // 1e39 and 3.5e38 fit a double but lie above the largest float, about 3.4028e38, so the
        // check has to concern the float. 1e400 is too large even for a double, and the words are
        // spellings that the standard number parsers accept as special values.
        for (const char* typed : {"1e39", "-1e39", "3.5e38", "1e400", "inf", "-infinity", "nan"}) {
            SCOPED_TRACE(testing::Message() << shown << " " << typed);
            const std::size_t seen = boxes.Shown().size();
            boxes.Answer(IDOK);
            dialog().SetDlgItemText(IDC_ENTRY_TIME, typed);
            ASSERT_EQ(boxes.Shown().size(), seen + 1);
            EXPECT_EQ(boxes.Shown()[seen].text, "Time must be a finite number");
            EXPECT_EQ(boxes.Shown()[seen].caption, "Dravolinth");
            EXPECT_EQ(boxes.Shown()[seen].flags, unsigned(MB_ICONEXCLAMATION));
            EXPECT_EQ(time(row), 1.75f);
            // The refused text is replaced by the time kept. Putting it back changes the edit
            // again, and that change must not raise a second box, which the count above would
            // show.
            EXPECT_EQ(Text(IDC_ENTRY_TIME), "1.75");
            EXPECT_EQ(tree().GetItemText(row), shown);
        }
        // the largest float and a time too small for one are times
        const std::size_t seen = boxes.Shown().size();
        // 3.4e38 is just below the largest float and is taken. 1e-50 is below the smallest float,
        // about 1.4e-45, and becomes 0 without complaint. No answer is queued for either of them.
        dialog().SetDlgItemText(IDC_ENTRY_TIME, "3.4e38");
        EXPECT_EQ(time(row), 3.4e38f);
        dialog().SetDlgItemText(IDC_ENTRY_TIME, "1e-50");
        EXPECT_EQ(time(row), 0.0f);
        EXPECT_EQ(boxes.Shown().size(), seen);
        // Leaves both events at 0.5 for the rescale at the end, where a ratio of 2 takes them to
        // 1.0 and the length from 1.5 to 3.0.
        dialog().SetDlgItemText(IDC_ENTRY_TIME, "0.5");
    }

    // A name typed while the edit shows the kept time goes in as usual.
    tree().SelectItem(Row(sounds, 0));
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "b.wav");
    EXPECT_STREQ(Clip().GetSoundEvent(0)->GetName(), "b.wav");
    EXPECT_EQ(Clip().GetSoundEvent(0)->time, 0.5f);

    const std::size_t seen = boxes.Shown().size();
    dialog().SetDlgItemText(IDC_RESCALE_RATIO, "2");
    Press(IDC_RESCALE);
    EXPECT_EQ(boxes.Shown().size(), seen);
    EXPECT_FLOAT_EQ(Clip().GetLength(), 3.0f);
    EXPECT_EQ(Clip().GetSoundEvent(0)->time, 1.0f);
    EXPECT_EQ(Clip().GetParticleEvent(0)->time, 1.0f);
}

TEST_F(AnimationDlgTest, RemoveErasesTheEventOfTheRowsTag)
{
    OpenMesh();
    OpenWalk();
    HTREEITEM sounds = tree().GetRootItem();
    // Insert selects the row it adds, so the time typed next goes to the new event. The node is
    // selected again before each insert, and the events end up with the times 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        tree().SelectItem(sounds);
        Press(IDC_INSERT_ENTRY);
        dialog().SetDlgItemText(IDC_ENTRY_TIME, std::to_string(i + 1).c_str());
    }
    ASSERT_EQ(SoundTimes(), (std::vector<float>{1, 2, 3}));
    // Tags 0, 1, 2; removing the middle leaves a gap, then the last tag is past the last index.
    tree().SelectItem(Row(sounds, 1));
    // Afterwards the rows carry the tags 0 and 2, but the events have the indices 0 and 1. Using
    // the tag as an index would work for the first removal and reach past the end at the second;
    // the event has to be searched by its tag.
    Press(IDC_REMOVE_ENTRY);
    EXPECT_EQ(SoundTimes(), (std::vector<float>{1, 3}));
    tree().SelectItem(Row(sounds, 1));
    Press(IDC_REMOVE_ENTRY);
    EXPECT_EQ(SoundTimes(), std::vector<float>{1});
    EXPECT_EQ(Rows(sounds), std::vector<std::string>{"[ 1.00]  (3D 100,200,1)"});

    // A row whose tag no event has removes nothing.
    tree().SetItemData(Row(sounds, 0), 99);
    tree().SelectItem(Row(sounds, 0));
    Press(IDC_REMOVE_ENTRY);
    EXPECT_EQ(SoundTimes(), std::vector<float>{1});
    EXPECT_EQ(Rows(sounds).size(), 1u);
}

TEST_F(AnimationDlgTest, RescaleStretchesTheClipAndItsEvents)
{
    FixtureAni ani = WalkClip();
    // Arm gets stepped keys, so that there are key times whose scaling can be checked and not just
    // the clip's length.
    ani.objects[1] = SteppedAniObject("arm", 0, 3);
    ani.soundEvents = {{1, 100, 200, 1, 0.5f, "a.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    // The function window is created before the clip is opened, so its time display has to be
    // brought up to date by the opening and later by the rescale.
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    OpenWalk(ani);
    EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_TIME_DISPLAY), "0.00/1.50");
    // Copies the key times, because the rescale changes them in place and a pointer into the clip
    // would then show the new values.
    const std::vector<float> keys(Clip().GetKeyTimes(kTranslationTrack, 1),
                                  Clip().GetKeyTimes(kTranslationTrack, 1) + Clip().GetKeyCount(kTranslationTrack, 1));

    for (const char* bad : {"0", "-1", "abc"}) {
        SCOPED_TRACE(bad);
        const std::size_t seen = boxes.Shown().size();
        boxes.Answer(IDOK);
        dialog().SetDlgItemText(IDC_RESCALE_RATIO, bad);
        Press(IDC_RESCALE);
        ASSERT_EQ(boxes.Shown().size(), seen + 1);
        EXPECT_EQ(boxes.Shown()[seen].text, "Ratio must be > 0");
        EXPECT_EQ(boxes.Shown()[seen].caption, "Dravolinth");
        EXPECT_EQ(boxes.Shown()[seen].flags, unsigned(MB_ICONEXCLAMATION));
        EXPECT_FLOAT_EQ(Clip().GetLength(), 1.5f);
    }
    // An empty ratio is not treated as 0: the press does nothing and shows no box. The count stays
    // at the three boxes of the loop above.
    dialog().SetDlgItemText(IDC_RESCALE_RATIO, "");
    Press(IDC_RESCALE);
    EXPECT_FLOAT_EQ(Clip().GetLength(), 1.5f);
    EXPECT_EQ(boxes.Shown().size(), 3u);

    CommaDecimalLocale comma;
    dialog().SetDlgItemText(IDC_RESCALE_RATIO, "2.0");
    Press(IDC_RESCALE);
    EXPECT_FLOAT_EQ(Clip().GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(core().animationLength, 3.0f);
    EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_TIME_DISPLAY), "0.00/3.00");
    g_functionWindow.DestroyWindow();
    // Doubling a float is exact, so the keys are compared for equality. The events at 0.5 and 0.25
    // become 1.0 and 0.5, and their rows must show the new times without being selected.
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(Clip().GetKeyTimes(kTranslationTrack, 1)[k], 2 * keys[k]);
    EXPECT_EQ(Clip().GetSoundEvent(0)->time, 1.0f);
    EXPECT_EQ(Clip().GetParticleEvent(0)->time, 0.5f);
    EXPECT_EQ(Rows(tree().GetRootItem()), std::vector<std::string>{"[ 1.00] a.wav (3D 100,200,1)"});
    EXPECT_EQ(Rows(tree().GetNextSiblingItem(tree().GetRootItem())), std::vector<std::string>{"[ 0.50] arm - fire"});

    // A clip of about 2.1e9 hundredths, close to the longest the time slider holds.
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    // The length is about 3 s, so the ratio makes some 2.1e7 s or 2.1e9 hundredths, still below
    // 2147483647, the largest int. The expected value is worked out in float from the current
    // length, since that length was compared with 3 only approximately.
    const float longest = Clip().GetLength() * 7e6f;
    dialog().SetDlgItemText(IDC_RESCALE_RATIO, "7e6");
    Press(IDC_RESCALE);
    EXPECT_EQ(Clip().GetLength(), longest);
    EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_TIME_DISPLAY), "0.00/" + FixedText(longest, 2));
    // The slider counts in hundredths from 0, so its last position is one less than their number.
    // The product is formed in double: floats near 2.1e9 are 128 apart and could not give the
    // exact count.
    EXPECT_EQ(g_functionWindow.m_timeSlider.GetRangeMax(), static_cast<int>(std::floor(longest * 100.0)) - 1);
    EXPECT_GT(g_functionWindow.m_timeSlider.GetRangeMax(), 2'099'999'999);
    g_functionWindow.DestroyWindow();
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

// A ratio above 0 that would leave a time infinite, or the clip without a
// length, is refused as one that is not above 0: nothing changes.
TEST_F(AnimationDlgTest, RescaleRefusesARatioThatBreaksTheClip)
{
    struct Case {
        const char* ratio;
        float soundTime;
        float particleTime;
        std::int32_t lastKeyMs; // of "extra"
    };
    // With 1e37 the length becomes 1.5e37, which a float still holds, but a time of 100 s becomes
    // 1e39, which it does not. Checking the new length alone would let these three cases through.
    // The key of 100000 ms belongs to the surplus object extra, so keys outside the mesh count
    // too.
    const Case cases[] = {
        {"1e-40", 0.5f, 0.25f, 1500},  // a subnormal length: no precision left
        {"1e-50", 0.5f, 0.25f, 1500},  // no factor at all in float
        {"1e39", 0.5f, 0.25f, 1500},   // an infinite factor
        {"3e38", 0.5f, 0.25f, 1500},   // an infinite length
        {"1e37", 100.0f, 0.25f, 1500}, // a sound event beyond the length
        {"1e37", 0.5f, 100.0f, 1500},  // a particle event beyond it
        {"1e37", 0.5f, 0.25f, 100000}, // a key beyond it
        {"1e30", 0.5f, 0.25f, 1500},   // a length the time slider cannot hold
        {"1.5e7", 0.5f, 0.25f, 1500},  // 22500000 s: over 2^31 hundredths
    };
    OpenMesh();
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio << ", times " << c.soundTime << " " << c.particleTime << " "
                                        << c.lastKeyMs);
        FixtureAni ani = WalkClip();
        ani.objects[1] = SteppedAniObject("arm", 0, 3);
        // Two keys are given with one value each; the second lies at the case's time. Its 1500 ms
        // are the clip's end, while 100000 ms are far beyond it.
        ani.objects[3].translationTimes = {0, c.lastKeyMs};
        ani.objects[3].translations = {{0, 0, 0}, {1, 0, 0}};
        ani.soundEvents = {{1, 100, 200, 1, c.soundTime, "a.wav"}};
        ani.particleEvents = {{1, c.particleTime, "fire"}};
        OpenWalk(ani);
        // Collects all the times a rescale touches: the clip's length and the core's copy of it,
        // both events, and the keys of all objects in the three tracks. One comparison then shows
        // whether anything moved.
        const auto times = [] {
            std::vector<float> all = {Clip().GetLength(), core().animationLength, Clip().GetSoundEvent(0)->time,
                                      Clip().GetParticleEvent(0)->time};
            for (const KeyTrack track : {kScaleTrack, kTranslationTrack, kRotationTrack})
                for (int i = 0; i < Clip().GetObjectCount(); ++i)
                    all.insert(all.end(), Clip().GetKeyTimes(track, i),
                               Clip().GetKeyTimes(track, i) + Clip().GetKeyCount(track, i));
            return all;
        };
        // Taken before the press. The ratio has to be judged before the first value is changed,
        // since a clip scaled halfway when the fault is found would differ from this list.
        const std::vector<float> before = times();
        const std::vector<std::string> sounds = Rows(tree().GetRootItem());
        const std::vector<std::string> particles = Rows(tree().GetNextSiblingItem(tree().GetRootItem()));
        const std::string shown = g_functionWindow.GetDlgItemText(IDC_TIME_DISPLAY);

        const std::size_t seen = boxes.Shown().size();
        boxes.Answer(IDOK);
        dialog().SetDlgItemText(IDC_RESCALE_RATIO, c.ratio);
        Press(IDC_RESCALE);
        EXPECT_EQ(boxes.Shown().size(), seen + 1);
        // If no box came, the comparison is made with an empty text. Reading the last box
        // regardless would take one from an earlier case, which has the same words, or the back of
        // an empty list.
        EXPECT_EQ(boxes.Shown().size() > seen ? boxes.Shown().back().text : "", "Ratio must be > 0");
        EXPECT_EQ(times(), before);
        EXPECT_EQ(Rows(tree().GetRootItem()), sounds);
        EXPECT_EQ(Rows(tree().GetNextSiblingItem(tree().GetRootItem())), particles);
        EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_TIME_DISPLAY), shown);
    }
    g_functionWindow.DestroyWindow();
}

TEST_F(AnimationDlgTest, SaveWritesTheClipAfterItsChecks)
{
    FixtureAni ani = WalkClip();
    // For a 3D sound the first parameter is the range and the second the falloff, so 500 against
    // 400 has to be refused. The file must then keep its old bytes.
    ani.soundEvents = {{1, 500, 400, 1, 0.5f, "a.wav"}};
    OpenMesh();
    OpenWalk(ani);
    const std::string before = ReadFileBytes("walk.ani");

    // One answer for each of the three boxes this test raises: the falloff, the read-only file on
    // Save and the same on Save As.
    for (int i = 0; i < 3; ++i)
        boxes.Answer(IDOK);
    Press(IDC_SAVE_ANIMATION);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Falloff is smaller than Range !");
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth");
    EXPECT_EQ(ReadFileBytes("walk.ani"), before);

    // Changed directly in the clip, without the dialog. A range equal to the falloff, 400 and 400,
    // is accepted, so the check refuses only a smaller falloff.
    Clip().GetSoundEvent(0)->parameter1 = 400;
    Press(IDC_SAVE_ANIMATION);
    // Saving a second time must not add the system string again: the list below still has "1.2"
    // once.
    Press(IDC_SAVE_ANIMATION);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Clip().GetSystemStrings(), std::vector<std::string>{"1.2"});
    EXPECT_NE(ReadFileBytes("walk.ani"), before);

    EditorCore::SetFileReadOnly("walk.ani", true);
    const std::string saved = ReadFileBytes("walk.ani");
    Press(IDC_SAVE_ANIMATION);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "File is Read-only");
    EXPECT_EQ(boxes.Shown()[1].caption, "Dravolinth");
    files.AnswerFile("walk.ani");
    // Save As onto the same read-only file is refused as well, but its box has another caption
    // than that of Save. Both are fixed here, so the two paths cannot be merged without a change
    // to the test.
    Press(IDC_SAVE_ANIMATION_AS);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[2].text, "File is Read-only");
    EXPECT_EQ(boxes.Shown()[2].caption, "Dravolinth 2000");
    EXPECT_EQ(ReadFileBytes("walk.ani"), saved);
    EditorCore::SetFileReadOnly("walk.ani", false);
}

TEST_F(AnimationDlgTest, SaveAsWritesAndAttachesTheNewFile)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{0, 64, 32, 2, 0.5f, "hit.wav"}};
    ani.particleEvents = {{1, 0.25f, "fire"}};
    OpenMesh();
    OpenWalk(ani);
    std::filesystem::create_directory("copies");
    const std::string before = ReadFileBytes("walk.ani");

    // A folder that is not there: said so, nothing attached anew, the old file as it was.
    files.AnswerFile("gone\\copy.ani");
    boxes.Answer(IDOK);
    Press(IDC_SAVE_ANIMATION_AS);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The reason comes from the system's own text for a missing folder, so the expectation is
    // built from strerror and does not depend on platform or language.
    EXPECT_EQ(boxes.Shown()[0].text, "Can't save animation to file gone\\copy.ani: " + std::string(std::strerror(ENOENT)));
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_ICONSTOP));
    EXPECT_NE(dialog().GetWindowText().find("walk.ani"), std::string::npos);
    EXPECT_EQ(core().animationLoaded, 1u);
    EXPECT_EQ(ReadFileBytes("walk.ani"), before);

    files.AnswerFile("copies\\copy.ani");
    Press(IDC_SAVE_ANIMATION_AS);
    // The requests so far are the opening of walk.ani, the Save As that failed and this one, hence
    // index 2. A save dialog has open set to false.
    ASSERT_EQ(files.FileRequests().size(), 3u);
    EXPECT_FALSE(files.FileRequests()[2].open);
    EXPECT_EQ(files.FileRequests()[2].filter, "Animation (*.ani)|*.ani||");
    EXPECT_EQ(core().animationLoaded, 1u);
    EXPECT_NE(dialog().GetWindowText().find("copy.ani"), std::string::npos) << dialog().GetWindowText();
    EXPECT_EQ(dialog().lastAnimationFolder, "copies");
    // The attached clip is the one read back from the new file.
    ASSERT_EQ(Clip().GetSoundEventCount(), 1);
    // The values are compared with those of walk.ani field by field, which covers both the writing
    // and the reading of an event.
    const SoundTrackEvent& sound = *Clip().GetSoundEvent(0);
    EXPECT_EQ(sound.kind, 0);
    EXPECT_EQ(sound.parameter1, 64u);
    EXPECT_EQ(sound.parameter2, 32u);
    EXPECT_EQ(sound.loopCount, 2u);
    EXPECT_EQ(sound.time, 0.5f);
    EXPECT_STREQ(sound.GetName(), "hit.wav");
    ASSERT_EQ(Clip().GetParticleEventCount(), 1);
    EXPECT_STREQ(Clip().GetParticleEvent(0)->GetName(), "fire");
    EXPECT_EQ(Clip().GetSystemStrings(), std::vector<std::string>{"1.2"});
    EXPECT_EQ(Rows(tree().GetRootItem()), std::vector<std::string>{"[ 0.50] hit.wav (2D 64,32,2)"});
}

TEST_F(AnimationDlgTest, CloseReleasesTheAnimation)
{
    OpenMesh();
    // Closing without a clip must be harmless, since nothing has been attached yet.
    Press(IDC_CLOSE_ANIMATION);
    EXPECT_EQ(dialog().GetWindowText(), "Animation");
    OpenWalk();
    Press(IDC_CLOSE_ANIMATION);
    EXPECT_EQ(core().animationLoaded, 0u);
    EXPECT_EQ(core().animationClip, nullptr);
    EXPECT_EQ(dialog().clip, nullptr);
    EXPECT_FALSE(core().animationManager->HasContent());
    // An empty cache shows that the clip has no user left and was deleted, not just detached from
    // the dialog. The next open has to read the file.
    EXPECT_EQ(ClipCache::GetHead(), nullptr);
    EXPECT_EQ(dialog().GetWindowText(), "Animation");
    EXPECT_FALSE(Enabled(IDC_ANIMATION_TREE));
    EXPECT_FALSE(Enabled(IDC_INSERT_ENTRY));
    EXPECT_EQ(Rows(tree().GetRootItem()).size(), 0u);
}

// Clips and the mesh asked for in another case: the boxes name their files as
// the disk does, and a box made as the writer's "!.log" line names it so too.
TEST_F(AnimationDlgTest, TheBoxesNameTheFilesAsTheDiskDoes)
{
    FixtureMesh mesh;
    mesh.objects = {MakeUntexturedObject("hull", 3), MakeUntexturedObject("arm", 3)};
    WriteMeshFixture("m.msh", mesh);
    // The mesh is asked for in capitals while the disk has m.msh, and the box further down has to
    // name it as the disk does. The clip with hull alone lacks arm, so it is refused as not
    // fitting.
    ASSERT_TRUE(core().OpenFile("M.MSH"));
    std::filesystem::create_directory("Anims");
    FixtureAni bad = WalkClip();
    bad.objects = {Still("hull")};
    WriteAniFixture("Anims/bad.ani", bad);
    boxes.Answer(IDOK);
    Open("anims\\BAD.ANI");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Animation <Anims\\bad.ani> \nis not for mesh <m.msh>");

    FixtureAni walk = WalkClip();
    walk.soundEvents = {{1, 100, 200, 1, 0.5f, "a.wav"}};
    WriteAniFixture("Anims/walk.ani", walk);
    Open("anims\\WALK.ANI");
    ASSERT_EQ(core().animationLoaded, 1u);
    const std::string before = ReadFileBytes("Anims/walk.ani");
    constexpr std::size_t kRoom = 128; // for the log line with its reason in any language, not for the clip
    // Makes sure that the limit really stops the clip from being written; a clip of 128 bytes or
    // less would be saved and no error would come.
    ASSERT_GT(before.size(), kRoom);
    tree().SelectItem(Row(tree().GetRootItem(), 0));
    // An unsaved edit is needed for the question at closing. The answers are then used in order:
    // Yes to the question, OK to the box about the failed save.
    dialog().SetDlgItemText(IDC_ENTRY_TIME, "2");
    boxes.Answer(IDYES);
    boxes.Answer(IDOK);
    CloseLogFiles(); // "!.log" opens afresh
    {
        // The limit holds for the press alone. The block ends before anything else is written, so
        // no later step of the test is affected.
        FileSizeLimit full(kRoom);
        Press(IDC_CLOSE_ANIMATION);
    }
    // The log is closed once more before it is read, so that the line has reached the file.
    CloseLogFiles();
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, "Do you want to save the changes to the animation \"Anims\\walk.ani\"?");
    const std::string tooLarge = std::strerror(EFBIG);
    EXPECT_EQ(boxes.Shown()[2].text, "Can't save animation to file Anims\\walk.ani: " + tooLarge);
    // The log has the path with '/' where the box has a backslash. The walk.ani on disk must still
    // have its old bytes: a save that fails midway may not cost the user the previous version.
    EXPECT_EQ(ReadFileBytes("!.log"), "\nCan't save animation to file Anims/walk.ani: " + tooLarge);
    EXPECT_EQ(ReadFileBytes("Anims/walk.ani"), before);
    EXPECT_EQ(core().animationLoaded, 1u) << "the clip stays";
}

TEST_F(AnimationDlgTest, ChangedEventsAreAskedForBeforeTheClipIsClosedOrReplaced)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{1, 100, 200, 1, 0.5f, "a.wav"}};
    OpenMesh();
    OpenWalk(ani);
    const std::string before = ReadFileBytes("walk.ani");
    const std::string question = "Do you want to save the changes to the animation \"walk.ani\"?";

    // Showing rows writes their texts back but changes nothing: no question.
    tree().SelectItem(Row(tree().GetRootItem(), 0));
    tree().SelectItem(tree().GetRootItem());
    Press(IDC_CLOSE_ANIMATION);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(core().animationLoaded, 0u);

    OpenWalk(ani);
    tree().SelectItem(Row(tree().GetRootItem(), 0));
    dialog().SetDlgItemText(IDC_ENTRY_TIME, "2");
    // Cancel keeps the clip and its edit; Open asks before its file dialog.
    boxes.Answer(IDCANCEL);
    Press(IDC_CLOSE_ANIMATION);
    // The number of file requests must not grow. Cancel at the question ends the opening before
    // the file dialog, for which no answer is queued.
    const std::size_t requests = files.FileRequests().size();
    boxes.Answer(IDCANCEL);
    Press(IDC_OPEN_ANIMATION);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, question);
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(files.FileRequests().size(), requests);
    EXPECT_EQ(core().animationLoaded, 1u);
    EXPECT_EQ(Clip().GetSoundEvent(0)->time, 2.0f);

    // A read-only file refuses Yes, and the clip stays.
    EditorCore::SetFileReadOnly("walk.ani", true);
    // Yes leads to the save, which raises the read-only box, so OK is queued behind it. With the
    // two cancelled questions before, that makes four boxes, the last at index 3. A refused save
    // has to stop the close, or the edit would be lost.
    boxes.Answer(IDYES);
    boxes.Answer(IDOK);
    Press(IDC_CLOSE_ANIMATION);
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[3].text, "File is Read-only");
    EXPECT_EQ(core().animationLoaded, 1u);
    EditorCore::SetFileReadOnly("walk.ani", false);

    // Yes writes the edit, then closes.
    boxes.Answer(IDYES);
    Press(IDC_CLOSE_ANIMATION);
    EXPECT_EQ(core().animationLoaded, 0u);
    EXPECT_NE(ReadFileBytes("walk.ani"), before);
    Open("walk.ani");
    ASSERT_EQ(core().animationLoaded, 1u);
    // The clip was closed and read again from the file, so the 2.0 here comes from what Yes wrote.
    EXPECT_EQ(Clip().GetSoundEvent(0)->time, 2.0f);

    // No drops the edit; Insert, Remove and Rescale count as edits too.
    const std::string saved = ReadFileBytes("walk.ani");
    // Each pass works on a clip read fresh from the file with its one sound event. The row is
    // selected for Remove and the ratio typed for Rescale; the other edits ignore what they do not
    // need. Typing a ratio alone is no edit of the clip.
    for (int edit : {IDC_INSERT_ENTRY, IDC_REMOVE_ENTRY, IDC_RESCALE}) {
        SCOPED_TRACE(edit);
        tree().SelectItem(Row(tree().GetRootItem(), 0));
        dialog().SetDlgItemText(IDC_RESCALE_RATIO, "2");
        Press(edit);
        const std::size_t shown = boxes.Shown().size();
        boxes.Answer(IDNO);
        Press(IDC_CLOSE_ANIMATION);
        // Exactly one question, and the file still has the saved bytes, so No neither writes nor
        // asks again. The clip is then opened once more for the next pass.
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(core().animationLoaded, 0u);
        EXPECT_EQ(ReadFileBytes("walk.ani"), saved);
        Open("walk.ani");
        ASSERT_EQ(core().animationLoaded, 1u);
    }
}

TEST_F(AnimationDlgTest, BrowsingASoundNamesItRelativeToTheSoundsFolder)
{
    FixtureAni ani = WalkClip();
    ani.soundEvents = {{1, 100, 200, 1, 0.5f, "a.wav"}};
    OpenMesh();
    OpenWalk(ani);
    core().soundsFolder = "C:\\game\\sounds";
    tree().SelectItem(Row(tree().GetRootItem(), 0));
    // The path below the sounds folder is kept, "steps\stone", and the folder itself is cut off.
    // The extension chosen as WAV comes back in lower case. The folder remembered for the next
    // time is the file's own, with steps.
    files.AnswerFile("C:\\game\\sounds\\steps\\stone.WAV");
    Press(IDC_BROWSE_SOUND_FILE);
    ASSERT_EQ(files.FileRequests().size(), 2u);
    const FileDialogRequest& request = files.FileRequests()[1];
    EXPECT_EQ(request.initialFolder, "C:\\game\\sounds");
    EXPECT_EQ(request.filter, "Sound (*.wav)|*.wav||");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_EQ(Text(IDC_ENTRY_FILE), "steps\\stone.wav");
    EXPECT_STREQ(Clip().GetSoundEvent(0)->GetName(), "steps\\stone.wav");
    EXPECT_EQ(dialog().lastSoundFolder, "C:\\game\\sounds\\steps");
    EXPECT_EQ(core().autoFocus, 1u);
    // The fixture's destructor does not reset this folder, so the test has to, or the following
    // tests would find it set.
    core().soundsFolder.clear();
}

// The preview's own calls on the clip the dialog edits: a restart at a wrap
// (InitSingleAnimation), then each frame's UpdateAnimation.
TEST_F(AnimationDlgTest, ThePreviewPlaysAnEditedEventWithoutSavingOrAttachingAgain)
{
    std::filesystem::create_directories("Models/Particles");
    PsfEmitterFixture emitter;
    emitter.params = DefaultPsfParams();
    WriteFileBytes("Models/Particles/fire.psf", MakePsfFileBytes({emitter}));
    OpenMesh();
    OpenWalk();
    Matrix4 world;
    Matrix4Identity(world);
    // Starts over in the preview's order: old systems and the manager's contents go first, so
    // nothing from an earlier run is counted. The clip is then set up again and stepped through
    // three frames. An event at 0.6 falls between 0.5 and 0.75 and so starts in the last one.
    auto playFromStart = [&] {
        DestroyAllParticleSystems();
        core().animationManager->ReleaseAll();
        InitSingleAnimation(core().animationManager, core().animationClip, core().mesh);
        for (float t : {0.25f, 0.5f, 0.75f})
            UpdateAnimation(core().animationManager, t, world);
        int running = 0;
        // Counts the pairs whose particle system can still be found, so a pair left without a
        // living system does not pass for a running effect.
        for (const NodeParticlePair& pair : core().animationManager->GetParticlePairs())
            running += FindParticleSystem(pair.system) != nullptr;
        return running;
    };
    // The clip has no particle events yet; the 0 shows that the later 1 comes from the inserted
    // event.
    EXPECT_EQ(playFromStart(), 0);

    tree().SelectItem(dialog().particlesNode);
    // The new row is selected by the insert, so the name and the time typed next reach the new
    // event. The following run must see both without a save and without attaching the clip again.
    Press(IDC_INSERT_ENTRY);
    dialog().SetDlgItemText(IDC_ENTRY_FILE, "fire");
    dialog().SetDlgItemText(IDC_ENTRY_TIME, "0.6");
    EXPECT_EQ(playFromStart(), 1);

    Press(IDC_REMOVE_ENTRY);
    EXPECT_EQ(Clip().GetParticleEventCount(), 0);
    EXPECT_EQ(playFromStart(), 0);
    // The file still has the bytes the fixture wrote, so what the preview played came from the
    // clip in memory.
    EXPECT_EQ(ReadFileBytes("walk.ani"), MakeAniFileBytes(WalkClip()));
}

} // namespace
