// Files the editor writes, as the particle engine reads and runs them.
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "effects/particles/EmitterTable.h"
#include "effects/particles/PSystem.h"
#include "effects/particles/ParticleFile.h"

#include <algorithm>
#include <cstring>

namespace {

class ParticleEngineRoundTripTest : public ParticleFilesTest {
protected:
    // The cache is shared by all tests in the process. Emptying it before and after makes the
    // engine read the files written here instead of entries left by another test.
    ParticleEngineRoundTripTest() { GetParticleFileCache().Clear(); }
    ~ParticleEngineRoundTripTest() override { GetParticleFileCache().Clear(); }

    // Comparing the written bytes covers the whole block at once and is not disturbed by padding
    // inside the struct.
    static std::vector<std::uint8_t> BlockBytes(const EmitterParams& params)
    {
        std::vector<std::uint8_t> bytes(kEmitterParamsSize);
        WriteEmitterParams(params, bytes.data());
        return bytes;
    }

    // The engine's record holds the editor's block, records, keys, pool and text.
    static void ExpectSameEmitter(const EmitterProperties& engine, const EmitterRecord& editor,
                                  const std::vector<PropertyKey>& keys)
    {
        EXPECT_EQ(BlockBytes(engine.params), BlockBytes(editor.params));
        // A failed ASSERT leaves this helper but not the calling test; it keeps the loop below
        // from indexing past the shorter vector.
        ASSERT_EQ(engine.records.size(), editor.properties.size());
        for (std::size_t i = 0; i < engine.records.size(); ++i) {
            EXPECT_EQ(engine.records[i].code, editor.properties[i].code);
            EXPECT_EQ(engine.records[i].firstKey, editor.properties[i].firstKey);
            EXPECT_EQ(engine.records[i].keyCount, editor.properties[i].keyCount);
        }
        ASSERT_EQ(engine.keys.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(engine.keys[i].time, keys[i].time) << i;
            EXPECT_EQ(engine.keys[i].value, keys[i].value) << i;
            EXPECT_EQ(engine.keys[i].variance, keys[i].variance) << i;
        }
        EXPECT_EQ(engine.block, editor.stringPool);
        // An emitter without text must have no value in the engine, not an empty string.
        if (editor.specialText.empty())
            EXPECT_FALSE(engine.specialText.has_value());
        else
            EXPECT_EQ(engine.specialText.value_or(""), editor.specialText);
    }

    // Stricter than ExpectSameEmitter: names are compared as well, and records and keys must match
    // byte for byte, including editorFlags.
    static void ExpectSameRecords(const EmitterRecord& a, const EmitterRecord& b)
    {
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.specialText, b.specialText);
        EXPECT_EQ(BlockBytes(a.params), BlockBytes(b.params));
        ASSERT_EQ(a.properties.size(), b.properties.size());
        for (std::size_t i = 0; i < a.properties.size(); ++i)
            EXPECT_EQ(std::memcmp(&a.properties[i], &b.properties[i], sizeof(PropertyRecord)), 0) << i;
        ASSERT_EQ(a.keys.size(), b.keys.size());
        for (std::size_t i = 0; i < a.keys.size(); ++i)
            EXPECT_EQ(std::memcmp(&a.keys[i], &b.keys[i], sizeof(PropertyKey)), 0) << i;
        EXPECT_EQ(a.stringPool, b.stringPool);
    }
};

TEST_F(ParticleEngineRoundTripTest, EditorFilesLoadAndRunInTheEngine)
{
    MakeRows({"trip"});
    // Every value kind; the colour run lies after the others and out of time order.
    EmitterRecord& every = AddEmitter(Row(0));
    every.name = "every";
    every.specialText = std::string(300, 't');
    every.params.flags = 0x1 | kEmitterApplyWind;
    std::strcpy(every.params.textureName, "fire00");
    every.stringPool = {0, 'd', 'e', 'a', 'd', 0};
    // The returned offset becomes the value of key 2, which the sound property uses.
    const std::uint32_t sound = AddPoolString(every.stringPool, "boom");
    // The records are deliberately not in key order: colour comes first but owns keys 4 and 5,
    // while the other four own keys 0 to 3, one each. Within the colour run the key at time 1
    // precedes the one at time 0.
    every.properties = {{kPropColor, 4, 2, 0, 1},
                        {kPropSpeed, 0, 1},
                        {kPropLightState, 1, 1},
                        {kPropPlay2DSound, 2, 1},
                        {kProp3DSoundLoopCount, 3, 1}};
    every.keys = {{0.0f, FloatKeyWord(2.0f), FloatKeyWord(0.5f)},
                  {0.0f, 1, 0},
                  {0.0f, sound, 0},
                  {0.0f, FloatKeyWord(3.0f), 0},
                  {1.0f, 0x0000FF, 0x000010},
                  {0.0f, 0xFF0000, 0}};
    // No curves: the engine starts no emitter for it.
    AddEmitter(Row(0)).name = "plain";
    // Spread X 90 stepped by 90: the first particle leaves along the second axis.
    EmitterRecord& aimed = AddEmitter(Row(0));
    aimed.params.generator = kGeneratorCycle;
    aimed.params.pulseWaitOrCycleStep = 90.0f;
    aimed.params.spreadX = 90.0f;
    aimed.params.frequency = 100.0f;
    aimed.params.particlesPerCycle = 1;
    // right is the y axis, so the turned particle is expected to leave along (0, 1, 0), which the
    // loop at the end checks.
    aimed.params.forward = {0, 0, 1};
    aimed.params.right = {0, 1, 0};
    aimed.params.up = {-1, 0, 0};
    aimed.properties = {{kPropSpeed, 0, 1}};
    aimed.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
    ASSERT_TRUE(core.SaveParticleSystem(0));

    const std::string path = core.GetParticleFilePath("trip");
    ParticleFileEntry* entry = LoadParticleFile(path.c_str());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->EmitterCount(), 3);
    std::vector<PropertyKey> timeOrdered = every.keys;
    // Only the colour run has more than one key, so sorting by time swaps entries 4 and 5 and
    // leaves the rest in place.
    std::swap(timeOrdered[4], timeOrdered[5]);
    ExpectSameEmitter(*entry->records[0], every, timeOrdered);
    ExpectSameEmitter(*entry->records[1], Emitter(0, 1), {});
    ExpectSameEmitter(*entry->records[2], aimed, aimed.keys);

    const std::int32_t id = CreateParticleSystem(0.0f, path.c_str(), {0, 0, 0});
    ASSERT_NE(id, -1);
    const PSystem* system = FindParticleSystem(id);
    ASSERT_NE(system, nullptr);
    // The system keeps one slot for each emitter in the file. "plain" fills slot 1 with -1, so
    // aimed is still found at index 2.
    ASSERT_EQ(system->emitterIds.size(), 3u);
    EXPECT_NE(system->emitterIds[0], -1);
    EXPECT_EQ(system->emitterIds[1], -1);
    ASSERT_NE(system->emitterIds[2], -1);
    UpdateParticleWorld(0.05f, nullptr);
    int aimedParticles = 0;
    for (Particle* p = GetParticleListHead(); p; p = p->next) {
        // The particle list is shared by all emitters, and "every" may have added particles of its
        // own.
        if (p->emitter->id != system->emitterIds[2])
            continue;
        ++aimedParticles;
        EXPECT_NEAR(p->direction.x, 0.0f, 1e-6f);
        EXPECT_NEAR(p->direction.y, 1.0f, 1e-6f);
        EXPECT_NEAR(p->direction.z, 0.0f, 1e-6f);
    }
    // Without this count the test would also pass if the loop had found no particle.
    // particlesPerCycle is 1, so the step of 0.05 must yield exactly one.
    EXPECT_EQ(aimedParticles, 1);
}

TEST_F(ParticleEngineRoundTripTest, LongElementsFromElsewhereLoadTheSameAfterAnEditorSave)
{
    PsfEmitterFixture fixture;
    fixture.params = DefaultPsfParams();
    // A nonzero value in an unused field shows, through the byte comparison below, that the editor
    // carries it along instead of clearing it.
    fixture.params.unused208 = 7;
    fixture.params.particleLife = 2.5f;
    // 308 bytes is 28 more than the 280-byte block. The extra bytes must not disturb what is read
    // before or after them.
    fixture.elementSize = 308;
    fixture.records = {{kPropSpeed, 0, 2}, {kPropColor, 2, 1}};
    fixture.keys = {{0.0f, FloatKeyWord(1.0f), 0}, {1.0f, FloatKeyWord(2.0f), 0}, {0.5f, 0x123456, 0}};
    // The length is given because the text starts with a zero byte and would otherwise come out
    // empty.
    fixture.block = std::string("\0x\0", 3);
    fixture.specialText = "NoFovChange";
    PsfEmitterFixture second = fixture;
    second.id = 1;
    second.name = "second";
    WritePsf("old", {fixture, second});

    MakeRows({"old", "new"});
    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 2);
    // Each row deletes its own emitters, so row 1 needs copies; sharing the pointers would delete
    // every record twice.
    for (int i = 0; i < 2; ++i)
        Row(1).emitters[static_cast<std::size_t>(i)] = new EmitterRecord(Emitter(0, i));
    // The slots were filled directly, so the count has to be set by hand before saving.
    Row(1).emitterCount = 2;
    ASSERT_TRUE(core.SaveParticleSystem(1));

    // The first path is the file made by the fixture, the second is what the editor wrote from the
    // same emitters. Both now go through the engine's reader.
    const ParticleFileEntry* before = LoadParticleFile(core.GetParticleFilePath("old").c_str());
    const ParticleFileEntry* after = LoadParticleFile(core.GetParticleFilePath("new").c_str());
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->EmitterCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const EmitterProperties& a = *before->records[static_cast<std::size_t>(i)];
        const EmitterProperties& b = *after->records[static_cast<std::size_t>(i)];
        EXPECT_EQ(BlockBytes(a.params), BlockBytes(b.params));
        EXPECT_EQ(a.records.size(), b.records.size());
        EXPECT_EQ(std::memcmp(a.keys.data(), b.keys.data(), a.keys.size() * sizeof(PropertyKey)), 0);
        EXPECT_EQ(a.block, b.block);
        EXPECT_EQ(a.specialText, b.specialText);
    }

    // Making the rows again drops the records in memory, so both sides of the next comparison come
    // from disk.
    MakeRows({"old", "new"});
    core.LoadParticleSystem(0);
    core.LoadParticleSystem(1);
    ASSERT_EQ(Row(1).emitterCount, 2);
    for (int i = 0; i < 2; ++i)
        ExpectSameRecords(Emitter(0, i), Emitter(1, i));
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
