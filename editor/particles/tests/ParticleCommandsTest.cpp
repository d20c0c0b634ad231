/*
 * Sends particle menu commands through the view's OnCmdMsg and checks the files, flags and engine
 * emitters they change. The commands work on g_editorCore and the other editor globals, not on the
 * fixture's own core, so the constructor prepares those globals and the destructor puts them back
 * for later tests.
 */
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "editor/commands/Dravolinth2000View.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "effects/particles/EmitterTable.h"
#include "platform/mfc/CommandIds.h"

namespace {

// The view's particle commands over the global editor core, dialog and window.
class ParticleCommandsTest : public ParticleFilesTest {
protected:
    ParticleCommandsTest()
    {
        g_editorCore.particleFolder = "particles";
        MakeRows({"fire"});
        Row(0).flags = kAttachmentEnabled;
        EmitterRecord& e = AddEmitter(Row(0));
        e.properties = {{kPropSpeed, 0, 1}};
        e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
        // The commands take their targets from the window's selection and the dialog, so both
        // point at the one emitter before any command runs.
        g_emitterWindow.selectedSystem = 0;
        g_advancedEmitDlg.LoadObjectParticleSystem(&e);
    }
    ~ParticleCommandsTest() override
    {
        // Must come before the base destructor, which deletes the record the dialog shows.
        g_advancedEmitDlg.LoadObjectParticleSystem(nullptr);
        g_editorCore.particleFolder.clear();
        g_editorCore.meshChanged = 0;
        g_editorCore.workMode = kWorkModeMeshes;
    }
    void Execute(UINT id) { EXPECT_TRUE(view.OnCmdMsg(id, CommandPass::Execute, nullptr)) << id; }

    CDravolinth2000View view;
};

TEST_F(ParticleCommandsTest, SaveParticlesSystemWritesEveryRowAndKeepsTheMeshChanged)
{
    g_editorCore.meshChanged = 1;
    g_editorCore.workMode = kWorkModeParticles;
    Execute(ID_SAVE_PARTICLE_SYSTEM);
    EXPECT_EQ(ListChunks("fire").size(), 3u); // the block, records and keys
    // Saving particles must not mark an unsaved mesh as saved.
    EXPECT_EQ(g_editorCore.meshChanged, 1);
}

TEST_F(ParticleCommandsTest, StartAndStopEmitters)
{
    EmitterRecord& e = Emitter(0, 0);
    Execute(ID_START_SELECTED_EMITTERS);
    ASSERT_NE(e.emitterId, -1);
    Execute(ID_STOP_ALL_EMITTERS);
    EXPECT_EQ(e.emitterId, -1);
    Execute(ID_START_ALL_EMITTERS);
    // Starting again after a stop must give the record an id that the engine knows.
    EXPECT_TRUE(EmitterExists(e.emitterId));
}

} // namespace
