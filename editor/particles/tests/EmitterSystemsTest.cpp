/*
 * Checks the functions behind the editor's emitter list: counting and mapping rows, inserting,
 * deleting, starting, stopping and toggling emitters, and checking names and paths. The row tests
 * build attachment rows in the global AttachmentTable, call the function under test, then look at
 * both the editor record and the engine emitter its emitterId leads to. An emitterId of -1 means
 * the record has no engine emitter. The dialog g_advancedEmitDlg is shared too, so deleting or
 * reloading a record must also clear the dialog's pointer to it.
 */
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterSystems.h"
#include "effects/particles/EmitterTable.h"
#include "platform/win32/MessageBox.h"

#include <cstring>

namespace {

class EmitterSystemsTest : public ParticleFilesTest {
protected:
    // Runs before the base destructor frees the rows, so the global dialog never keeps a pointer
    // to a deleted record.
    ~EmitterSystemsTest() override { g_advancedEmitDlg.LoadObjectParticleSystem(nullptr); }

    // A record the engine runs: one speed key.
    static EmitterRecord& RunnableEmitter(ParticleAttachment& row, const std::string& name)
    {
        EmitterRecord& e = AddEmitter(row);
        e.name = name;
        e.properties = {{kPropSpeed, 0, 1}};
        e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
        return e;
    }
    // Both checks are needed: a stopped emitter can still be found by its id, while a record that
    // was never started has no engine emitter at all.
    static bool Running(const EmitterRecord& e)
    {
        const PEmitter* engine = FindEmitter(e.emitterId);
        return engine && !engine->IsStopped();
    }
};

TEST_F(EmitterSystemsTest, ListRowsAreSystemsFollowedByTheirEmitters)
{
    MakeRows({"a", "b"});
    AddEmitter(Row(0));
    AddEmitter(Row(0));
    EXPECT_EQ(EmitterListRowCount(), 4);
    struct Case {
        int index, system, emitter;
    };
    // With two emitters under "a", indices 0 to 2 are the system and its emitters, and "b" follows
    // at 3. Index 4 is one past the end, and like -1 it gives -1 for both parts.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{2, 0, 1}, Case{3, 1, -1}, Case{4, -1, -1},
                          Case{-1, -1, -1}}) {
        const EmitterListRow row = EmitterListRowAt(c.index);
        EXPECT_EQ(row.system, c.system) << c.index;
        EXPECT_EQ(row.emitter, c.emitter) << c.index;
    }
    EXPECT_EQ(EmitterListIndexOf(0), 0);
    EXPECT_EQ(EmitterListIndexOf(1), 3);
}

TEST_F(EmitterSystemsTest, InsertStopsAt31AndDeleteClosesTheGap)
{
    MakeRows({"a"});
    for (int i = 0; i < 30; ++i)
        AddEmitter(Row(0));
    // The 31st emitter takes slot 30 with the default frequency of 2. The next insert is refused
    // and leaves the count alone, and so are inserts into rows 1 and -1, which do not exist.
    EXPECT_TRUE(InsertEmitter(0));
    EXPECT_EQ(Row(0).emitterCount, 31);
    EXPECT_EQ(Emitter(0, 30).params.frequency, 2.0f);
    EXPECT_FALSE(InsertEmitter(0));
    EXPECT_EQ(Row(0).emitterCount, 31);
    EXPECT_FALSE(InsertEmitter(1));
    EXPECT_FALSE(InsertEmitter(-1));

    MakeRows({"b"});
    RunnableEmitter(Row(0), "first");
    EmitterRecord& middle = RunnableEmitter(Row(0), "middle");
    RunnableEmitter(Row(0), "last");
    StartEmitterRecord(middle, 0.0f);
    // Copied before the delete because the record leaves the row, while the engine emitter is
    // still looked up by id afterwards.
    const std::int32_t id = middle.emitterId;
    g_advancedEmitDlg.LoadObjectParticleSystem(&middle);

    EXPECT_TRUE(DeleteEmitter(0, 1));
    EXPECT_TRUE(FindEmitter(id)->IsStopped());
    EXPECT_EQ(g_advancedEmitDlg.currentEmitter, nullptr);
    ASSERT_EQ(Row(0).emitterCount, 2);
    EXPECT_EQ(Emitter(0, 0).name, "first");
    EXPECT_EQ(Emitter(0, 1).name, "last");
    // "last" moved from slot 2 to slot 1, so the vacated slot must be null. Index 2 now equals the
    // count and can no longer be deleted.
    EXPECT_EQ(Row(0).emitters[2], nullptr);
    EXPECT_FALSE(DeleteEmitter(0, 2));
}

TEST_F(EmitterSystemsTest, LoadingASystemDropsTheShownEmitter)
{
    MakeRows({"none"});
    AddEmitter(Row(0));
    g_advancedEmitDlg.LoadObjectParticleSystem(&Emitter(0, 0));
    // No file was written for "none", so the dialog has to let go of the record even when there is
    // nothing to read.
    core.LoadParticleSystem(0);
    EXPECT_EQ(g_advancedEmitDlg.currentEmitter, nullptr);
}

TEST_F(EmitterSystemsTest, StopAndRestartAllTouchEnabledSystemsOnly)
{
    MakeRows({"on", "off"});
    Row(0).flags = kAttachmentEnabled;
    EmitterRecord& a = RunnableEmitter(Row(0), "a");
    EmitterRecord& b = RunnableEmitter(Row(0), "b");
    EmitterRecord& c = RunnableEmitter(Row(1), "c");
    StartEmitterRecord(a, 0.0f);

    // With -1 neither call does anything: a keeps running and b is not started. The later calls
    // with 0 and 1 both act on row 0, so the number does not pick the row.
    StopAllParticleSystems(-1);
    EXPECT_TRUE(Running(a));
    RestartAllParticleSystems(-1, 1.0f);
    EXPECT_EQ(b.emitterId, -1);

    RestartAllParticleSystems(0, 2.5f);
    ASSERT_TRUE(Running(a) && Running(b));
    // a had been running since 0 and b had never run; after the restart both count their cycle
    // from 2.5.
    EXPECT_EQ(FindEmitter(a.emitterId)->cycleStartTime, 2.5f);
    EXPECT_EQ(FindEmitter(b.emitterId)->cycleStartTime, 2.5f);
    EXPECT_EQ(c.emitterId, -1);

    StopAllParticleSystems(1);
    EXPECT_EQ(a.emitterId, -1);
    EXPECT_EQ(b.emitterId, -1);
}

TEST_F(EmitterSystemsTest, ToggleStartsWithCurvesInTimeOrderAndStops)
{
    MakeRows({"t"});
    EmitterRecord& e = RunnableEmitter(Row(0), "e");
    e.specialText = "NoFovChange";
    e.stringPool = {0, 'b', 'o', 'o', 'm', 0};
    // Speed uses keys 0 and 1, the sound uses key 2. That key's value 1 is an offset into the
    // pool, where "boom" starts after the leading zero.
    e.properties = {{kPropSpeed, 0, 2}, {kPropPlay2DSound, 2, 1}};
    e.keys = {{1.0f, FloatKeyWord(2.0f), 0}, {0.0f, FloatKeyWord(1.0f), 0}, {0.0f, 1, 0}};

    ToggleEmitter(0, 0, 3.0f);
    ASSERT_TRUE(Running(e));
    const PEmitter& engine = *FindEmitter(e.emitterId);
    EXPECT_EQ(engine.cycleStartTime, 3.0f);
    EXPECT_EQ(engine.keys[0].time, 0.0f);
    EXPECT_EQ(engine.keys[1].time, 1.0f);
    EXPECT_EQ(e.keys[0].time, 1.0f); // the record keeps its order
    EXPECT_STREQ(engine.NameAt(1), "boom");
    EXPECT_STREQ(engine.GetSpecialText(), "NoFovChange");

    const std::int32_t id = e.emitterId;
    ToggleEmitter(0, 0, 4.0f);
    EXPECT_EQ(e.emitterId, -1);
    EXPECT_TRUE(FindEmitter(id)->IsStopped());
    // Index 5 is past the single emitter; the step passes if the call simply returns.
    ToggleEmitter(0, 5, 4.0f);
}

TEST_F(EmitterSystemsTest, KillSystemNamesMustBeShorterThan48)
{
    EmitterParams params = DefaultEmitterParams();
    EXPECT_TRUE(SetKillSystemName(params, std::string(47, 'k')));
    EXPECT_EQ(FieldText(params.killSystemName), std::string(47, 'k'));
    // The answer is queued before the call that shows the box. 47 characters is the longest name
    // accepted; 48 is refused and the earlier name stays in place.
    boxes.Answer(IDOK);
    EXPECT_FALSE(SetKillSystemName(params, std::string(48, 'x')));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Particle System <Dir\\Filename> is longer than 48 chars");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned{MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL});
    EXPECT_EQ(FieldText(params.killSystemName), std::string(47, 'k'));
    EXPECT_TRUE(SetKillSystemName(params, ""));
    EXPECT_EQ(FieldText(params.killSystemName), "");
}

TEST_F(EmitterSystemsTest, ChosenFilesMustLieInTheParticleFolder)
{
    core.particleFolder = "C:\\Game\\Particles";
    EXPECT_EQ(ParticleNameOfPath(core, "C:\\Game\\Particles\\fx\\boom.psf"), "fx\\boom");
    EXPECT_EQ(ParticleNameOfPath(core, "c:\\game\\PARTICLES\\a.psf"), "a");
    // "ParticlesOld" begins with the same letters but is another folder, so a plain prefix match
    // is not enough. The folder's own path names no file and is refused as well.
    for (const char* outside : {"C:\\Other\\boom.psf", "C:\\Game\\ParticlesOld\\a.psf", "C:\\Game\\Particles"}) {
        boxes.Answer(IDOK);
        EXPECT_EQ(ParticleNameOfPath(core, outside), std::nullopt) << outside;
        EXPECT_EQ(boxes.Shown().back().caption, "Error");
    }
}

} // namespace

