/*
 * Checks how the editor core writes and reads particle system files, and what it tells the user
 * when that fails. A test fills attachment rows by hand or writes a .psf file from fixture
 * emitters, calls the core's load or save, then looks at the rows, the chunks on disk and the
 * message boxes shown. Loading replaces a row's emitters, so references to them are fetched again
 * after a successful load. An answer is queued before a call that is expected to show a box.
 */
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleBytes.h"
#include "platform/win32/MessageBox.h"
#include "foundation/LogChannels.h"
#include "testing/FileSizeLimit.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The name is built from the id, so id 31 gives "e31", and a test can tell by name which emitter
// of the file ended up at which place. An element size other than 280 makes a file whose parameter
// block is shorter or longer than the usual one.
PsfEmitterFixture FixtureEmitter(std::int32_t id, std::uint32_t elementSize = 280)
{
    PsfEmitterFixture e;
    e.id = id;
    e.params = DefaultPsfParams();
    e.elementSize = elementSize;
    e.name = "e" + std::to_string(id);
    return e;
}

TEST_F(ParticleFilesTest, TwoEmittersWriteTheirChunksInOrder)
{
    MakeRows({"fx\\two"});
    // The backslash in the system name leads into a subfolder, which has to exist before the save.
    std::filesystem::create_directory("particles/fx");
    AddEmitter(Row(0)).name = "first";
    EmitterRecord& second = AddEmitter(Row(0));
    // The three runs hold 1 + 2 + 2 = 5 keys, which matches the five keys assigned next.
    second.properties = {{kPropColor, 0, 1}, {kPropOpacity, 1, 2}, {kPropPlay2DSound, 3, 2}};
    second.keys.assign(5, PropertyKey{});
    second.stringPool.assign(12, 0);

    ASSERT_TRUE(core.SaveParticleSystem(0));
    // The second number is the emitter and the third the size in bytes. "first" takes 5 characters
    // and a NUL, so 6 bytes. Three records at 8 bytes make 24, five keys at 12 bytes make 60, and
    // the pool is written as it is. The second emitter has no name and gets no names chunk, just
    // as the first has no chunks for properties, keys or strings.
    EXPECT_EQ(ListChunks("fx/two"), (std::vector<ChunkEntry>{{"EmitterProperties", 0, 280},
                                                             {"EmitterNames", 0, 6},
                                                             {"EmitterProperties", 1, 280},
                                                             {"ParticleProperties", 1, 24},
                                                             {"ParticleValues", 1, 60},
                                                             {"ParticleStructuredValues", 1, 12}}));
}

TEST_F(ParticleFilesTest, NamelessOrEmptySystemsAndRowsOutsideTheTable)
{
    // Row 0 has an emitter but no system name, row 1 a name but no emitters. Valid rows are
    // therefore 0 and 1, which makes -1 and 2 the nearest indexes outside.
    MakeRows({"", "none"});
    AddEmitter(Row(0));
    EXPECT_FALSE(core.SaveParticleSystem(0));
    // A refused save leaves no file behind, not even one with an empty base name.
    EXPECT_TRUE(std::filesystem::is_empty("particles"));
    EXPECT_FALSE(core.SaveParticleSystem(-1));
    EXPECT_FALSE(core.SaveParticleSystem(2));
    // These two calls have no result to compare here: they have to return without touching a row
    // that does not exist.
    core.LoadParticleSystem(2);
    core.SetObjectParticleSystem(-1, "x");

    // A system without emitters is still saved, and its file lists no chunks.
    ASSERT_TRUE(core.SaveParticleSystem(1));
    EXPECT_TRUE(ListChunks("none").empty());
}

TEST_F(ParticleFilesTest, BlockBytesAndTextsSurviveLoadAndSave)
{
    PsfEmitterFixture fixture = FixtureEmitter(0);
    // The bits add up to 0x8013, the value expected after the second load.
    fixture.params.flags = 0x1 | 0x2 | 0x10 | 0x8000;
    // The unused fields get striking values because the block has to come back byte for byte,
    // including the parts that nothing interprets. The last byte of the second field is 0xA0 + 11
    // = 0xAB.
    fixture.params.unused208 = 0xDEADBEEF;
    for (std::uint8_t i = 0; i < 12; ++i)
        fixture.params.unused268[i] = static_cast<std::uint8_t>(0xA0 + i);
    std::memset(fixture.params.textureName, 'n', sizeof fixture.params.textureName); // no NUL
    fixture.name = std::string(300, 'N');
    fixture.specialText = std::string(300, 's');
    fixture.records = {{kPropSpeed, 0, 1, 0, 1}};
    fixture.keys = {{0.0f, FloatKeyWord(3.0f), 0}};
    WritePsf("keep", {fixture});
    MakeRows({"keep"});

    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 1);
    EmitterRecord& e = Emitter(0, 0);
    EXPECT_EQ(e.name, std::string(300, 'N'));
    EXPECT_EQ(e.specialText, std::string(300, 's'));
    // The field is 16 bytes wide and full, so reading its text has to stop at the end of the field
    // instead of looking for a NUL.
    EXPECT_EQ(FieldText(e.params.textureName), std::string(16, 'n'));
    e.properties[0].editorFlags = 1;
    ASSERT_TRUE(core.SaveParticleSystem(0));

    // The saved bytes are compared with the fixture's block and not with the loaded one, so a
    // change made by the load shows up as well as one made by the save.
    const std::string bytes = ReadFileBytes(FilePath("keep"));
    std::uint8_t expected[kEmitterParamsSize];
    WriteEmitterParams(fixture.params, expected);
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(expected), sizeof expected)), std::string::npos);
    core.LoadParticleSystem(0);
    const EmitterRecord& again = Emitter(0, 0);
    EXPECT_EQ(again.params.flags, 0x8013u);
    EXPECT_EQ(again.params.unused208, 0xDEADBEEFu);
    EXPECT_EQ(again.params.unused268[11], 0xAB);
    EXPECT_EQ(again.name.size(), 300u);
    EXPECT_EQ(again.specialText.size(), 300u);
    EXPECT_EQ(again.properties[0].editorFlags, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ParticleFilesTest, MissingAxesComeFromTheDirection)
{
    // The first two vectors go into the file, the other two are what the row has to hold after the
    // load. A zero vector stands for an axis that was not set.
    struct Case {
        Vector3 direction, right;
        Vector3 expectedRight, expectedUp;
    };
    const float h = std::sqrt(0.5f);
    // In the first two rows up is the unit direction crossed with right. For (1, 1, 0) the unit
    // direction is (h, h, 0), and crossed with (-h, h, 0) it gives z = h * h + h * h = 1, hence
    // (0, 0, 1). The length of the direction does not matter: (0, 0, 2) gives unit axes too.
    const std::vector<Case> cases = {
        {{0, 0, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{1, 1, 0}, {0, 0, 0}, {-h, h, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 1}}, // a set axis is kept as it stands
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, // nothing to derive from: the defaults
    };
    std::vector<PsfEmitterFixture> emitters;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Ids follow the case index, and loading orders emitters by id, so case i is found again
        // as emitter i.
        PsfEmitterFixture e = FixtureEmitter(static_cast<std::int32_t>(i));
        e.params.forward = cases[i].direction;
        e.params.right = cases[i].right;
        emitters.push_back(e);
    }
    WritePsf("axes", emitters);
    MakeRows({"axes"});
    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 4);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const EmitterParams& p = Emitter(0, static_cast<int>(i)).params;
        EXPECT_NEAR(p.right.x, cases[i].expectedRight.x, 1e-6f);
        EXPECT_NEAR(p.right.y, cases[i].expectedRight.y, 1e-6f);
        EXPECT_NEAR(p.right.z, cases[i].expectedRight.z, 1e-6f);
        EXPECT_NEAR(p.up.x, cases[i].expectedUp.x, 1e-6f);
        EXPECT_NEAR(p.up.y, cases[i].expectedUp.y, 1e-6f);
        EXPECT_NEAR(p.up.z, cases[i].expectedUp.z, 1e-6f);
    }
}

TEST_F(ParticleFilesTest, LoadingAgainStopsTheFirstLoadsEmitters)
{
    PsfEmitterFixture e = FixtureEmitter(0);
    WritePsf("again", {e});
    MakeRows({"again"});
    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 1);
    // An emitter is started by hand and its id stored in the row, as if the loaded system were
    // playing.
    const PropertyRecord record{kPropSpeed, 0, 1};
    const PropertyKey key{0.0f, FloatKeyWord(1.0f), 0};
    const std::int32_t id = CreateEmitter(0.0f, DefaultEmitterParams(), &record, 1, &key, 1, nullptr, 0, nullptr);
    Emitter(0, 0).emitterId = id;
    // Cleared so that the enabled flag found after the second load can only have been set by that
    // load.
    Row(0).flags = 0;

    core.LoadParticleSystem(0);
    ASSERT_NE(FindEmitter(id), nullptr);
    EXPECT_TRUE(FindEmitter(id)->IsStopped());
    EXPECT_EQ(Row(0).emitterCount, 1);
    // The new record has -1 for "no running emitter", so it no longer refers to the one just
    // stopped.
    EXPECT_EQ(Emitter(0, 0).emitterId, -1);
    EXPECT_EQ(Row(0).flags, kAttachmentEnabled);
}

TEST_F(ParticleFilesTest, EmittersComeInIdOrderAtMost32)
{
    // Written in the order 2, 0 with id 1 left out. The row closes the gap: e0 lands at place 0
    // and e2 at place 1, so a place in the row is not the same as an id in the file. Neither the
    // order nor the gap causes a message.
    WritePsf("gaps", {FixtureEmitter(2), FixtureEmitter(0)});
    std::vector<PsfEmitterFixture> many;
    for (int i = 0; i < 33; ++i)
        many.push_back(FixtureEmitter(i));
    WritePsf("many", many);
    MakeRows({"gaps", "many"});

    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 2);
    EXPECT_EQ(Emitter(0, 0).name, "e0");
    EXPECT_EQ(Emitter(0, 1).name, "e2");
    EXPECT_TRUE(boxes.Shown().empty());

    boxes.Answer(IDOK);
    core.LoadParticleSystem(1);
    // With 33 emitters in the file the last one, e32, is dropped and e31 is the last kept. The
    // warning gives the number in the file, not the number loaded.
    EXPECT_EQ(Row(1).emitterCount, 32);
    EXPECT_EQ(Emitter(1, 31).name, "e31");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("\"many\" holds 33 emitters"), std::string::npos);
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
}

TEST_F(ParticleFilesTest, LastOpenedParticlesFollowsTheLoadedSystem)
{
    WritePsf("fire", {FixtureEmitter(0)});
    // One row has a file, one names a file that does not exist, and one names no system.
    MakeRows({"fire", "gone", ""});
    core.LoadParticleSystem(0);
    EXPECT_EQ(LastOpenedParticles(), "fire");
    // A missing file leaves the row empty and the setting as it was.
    AddEmitter(Row(1));
    // The added emitter and the cleared flags make the reset visible: after the failed load the
    // row has to be empty and enabled again.
    Row(1).flags = 0;
    core.LoadParticleSystem(1);
    EXPECT_EQ(Row(1).emitterCount, 0);
    EXPECT_EQ(Row(1).flags, kAttachmentEnabled);
    EXPECT_EQ(LastOpenedParticles(), "fire");
    // No system opens no file (not "particles\.psf") and keeps the setting.
    WritePsf("", {FixtureEmitter(0)});
    AddEmitter(Row(2));
    core.LoadParticleSystem(2);
    EXPECT_EQ(Row(2).emitterCount, 0);
    EXPECT_EQ(Row(2).flags, kAttachmentEnabled);
    EXPECT_EQ(LastOpenedParticles(), "fire");
}

TEST_F(ParticleFilesTest, ADamagedFileIsRefusedAndTheRowKeepsItsEmitters)
{
    WritePsf("fire", {FixtureEmitter(0)});
    MakeRows({"fire"});
    ASSERT_TRUE(core.LoadParticleSystem(0));
    // The address is kept as well as the count: if the refused load had replaced the record by an
    // equal one, the count alone would not show it.
    const EmitterRecord* loaded = &Emitter(0, 0);
    const std::string psf = MakePsfFileBytes({FixtureEmitter(0), FixtureEmitter(1)});
    // the box names the file as the disk does, whatever the folder setting's case
    struct Case {
        const char* what;
        std::string bytes;
        const char* particleFolder;
    };
    const Case cases[] = {
        {"not a chunk file", "no chunks here", "particles"},
        {"cut in half", psf.substr(0, psf.size() / 2), "particles"},
        {"cut in half, the folder set in another case", psf.substr(0, psf.size() / 2), "PARTICLES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.particleFolder = c.particleFolder;
        WriteFileBytes(FilePath("fire"), c.bytes);
        // Boxes pile up over the cases, so the number seen before the call is also the index of
        // the box that this case adds.
        const std::size_t seen = boxes.Shown().size();
        boxes.Answer(IDOK);
        EXPECT_FALSE(core.LoadParticleSystem(0));
        ASSERT_EQ(boxes.Shown().size(), seen + 1);
        EXPECT_EQ(boxes.Shown()[seen].text, "Particle file \"particles\\fire.psf\" is damaged");
        EXPECT_EQ(boxes.Shown()[seen].caption, "Error");
        ASSERT_EQ(Row(0).emitterCount, 1);
        EXPECT_EQ(&Emitter(0, 0), loaded);
        // A refused load does not count as an edit, so the system is not reported as changed.
        EXPECT_FALSE(ParticleSystemChanged(0));
    }
}

TEST_F(ParticleFilesTest, ReadOnlyFileIsRefusedAndTheOtherRowsWritten)
{
    MakeRows({"locked", "open"});
    AddEmitter(Row(0));
    AddEmitter(Row(1));
    WriteFileBytes(FilePath("locked"), "old");
    EditorCore::SetFileReadOnly(FilePath("locked").c_str(), true);
    // Saving particle systems has to leave the mesh's own change mark alone, so it is set here and
    // still expected to be 1 at the end.
    core.meshChanged = 1;
    boxes.Answer(IDOK);

    core.SaveCurrentParticleSystem();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Particle file \"locked\" is read-only. You should check-out it");
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned{MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL});
    EXPECT_EQ(ReadFileBytes(FilePath("locked")), "old");
    // The row after the refused one is still written. Its emitter has no name, properties or
    // strings, which leaves a single chunk for the parameters.
    EXPECT_EQ(ListChunks("open").size(), 1u);
    EXPECT_EQ(core.meshChanged, 1);
    // Removed again so that the attribute does not get in the way when the file is deleted.
    EditorCore::SetFileReadOnly(FilePath("locked").c_str(), false);
}

TEST_F(ParticleFilesTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    MakeRows({"big"});
    // Four parameter blocks of 280 bytes make 1120 bytes, well over the limit of 600 set below,
    // whatever the chunk headers add.
    for (int i = 0; i < 4; ++i)
        AddEmitter(Row(0));
    WriteFileBytes(FilePath("big"), "old");
    boxes.Answer(IDOK);
    CloseLogFiles(); // "!.log" opens afresh
    {
        // The limit lasts only for this block, so closing and reading the log afterwards is not
        // affected by it.
        FileSizeLimit limit(600); // room for the log line, not for the system
        EXPECT_FALSE(core.SaveParticleSystem(0));
    }
    CloseLogFiles();
    // the box and the log line with the system's reason, the file as the disk names it
    const std::string tooLarge = std::strerror(EFBIG);
    // The log line has the path with a forward slash, the box with a backslash. The rest of the
    // text is the same.
    EXPECT_EQ(ReadFileBytes("!.log"), "\nParticle file \"particles/big.psf\" could not be written: " + tooLarge + "\n");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Particle file \"particles\\big.psf\" could not be written: " + tooLarge);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].flags & MB_ICONSTOP, unsigned{MB_ICONSTOP});
    // The old contents are intact, so a write that breaks off must not have begun by emptying the
    // existing file.
    EXPECT_EQ(ReadFileBytes(FilePath("big")), "old");
}

TEST_F(ParticleFilesTest, RunsAreWrittenInTimeOrderAndTheRecordKept)
{
    MakeRows({"times"});
    EmitterRecord& e = AddEmitter(Row(0));
    // Opacity owns keys 0 to 2 and speed keys 3 and 4. The values 1 to 5 number the keys by their
    // place before the save, so the order read back shows how each one moved.
    e.properties = {{kPropOpacity, 0, 3}, {kPropSpeed, 3, 2}};
    e.keys = {{0.5f, 1, 0}, {0.0f, 2, 0}, {0.5f, 3, 0}, {1.0f, 4, 0}, {0.2f, 5, 0}};
    ASSERT_TRUE(core.SaveParticleSystem(0));
    // Sorting applies to what is written. The record in memory still starts with the key at time
    // 0.5.
    EXPECT_EQ(e.keys[0].value, 1u);

    core.LoadParticleSystem(0);
    std::vector<std::uint32_t> values;
    for (const PropertyKey& k : Emitter(0, 0).keys)
        values.push_back(k.value);
    // Each run is sorted by itself: opacity at 0.5, 0.0, 0.5 becomes 2, 1, 3, with the equal times
    // in their old order, and speed at 1.0, 0.2 becomes 5, 4.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{2, 1, 3, 5, 4}));
}

TEST_F(ParticleFilesTest, MalformedFilesLoadWhatIsSound)
{
    // The second record claims keys 1 to 4 while the file holds only keys 0 and 1. It is dropped
    // together with the key it started at, and the first record stays.
    PsfEmitterFixture pastKeys = FixtureEmitter(0);
    pastKeys.records = {{kPropSpeed, 0, 1}, {kPropOpacity, 1, 4}};
    pastKeys.keys = {{0.0f, FloatKeyWord(1.0f), 0}, {0.0f, 0, 0}};
    PsfEmitterFixture openPool = FixtureEmitter(1);
    openPool.records = {{kPropPlay3DSound, 0, 1}};
    openPool.keys = {{0.0f, 1, 0}};
    // The length is given because the text starts with a NUL. The string at offset 1 has no
    // closing NUL within the five bytes, so the key that points to it loads with offset 0, no
    // string.
    openPool.block = std::string("\0boom", 5);
    // An element of three bytes covers only the low three bytes of the flags, which come first in
    // the block. The value 0x00FFFFFF is chosen to fit in them.
    PsfEmitterFixture tiny = FixtureEmitter(2, 3);
    tiny.params.flags = 0x00FFFFFF;
    WritePsf("bad", {pastKeys, openPool, tiny});
    MakeRows({"bad"});
    boxes.Answer(IDOK);

    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 3);
    ASSERT_EQ(Emitter(0, 0).properties.size(), 1u);
    EXPECT_EQ(Emitter(0, 0).keys.size(), 1u);
    EXPECT_EQ(Emitter(0, 1).keys[0].value, 0u);
    // Three bytes of the block were read; the rest keeps the defaults.
    EXPECT_EQ(Emitter(0, 2).params.flags, 0x00FFFFFFu);
    EXPECT_EQ(Emitter(0, 2).params.frequency, 2.0f);
    EXPECT_EQ(Emitter(0, 2).params.destinationBlend, 6);
    // Although the file has several faults, one box reports them for the whole system.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("\"bad\""), std::string::npos);
}

TEST_F(ParticleFilesTest, LongElementsReadTheirFirst280Bytes)
{
    // The element is 28 bytes longer than the block that is known, and the extra bytes must not
    // shift or spoil the fields before them.
    PsfEmitterFixture e = FixtureEmitter(0, 308);
    e.params.particleLife = 7.0f;
    e.params.pulseWaitVariance = 0.25f;
    WritePsf("long", {e});
    MakeRows({"long"});
    core.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(Emitter(0, 0).params.particleLife, 7.0f);
    EXPECT_EQ(Emitter(0, 0).params.pulseWaitVariance, 0.25f);
    ASSERT_TRUE(core.SaveParticleSystem(0));
    // Saving writes the usual 280 bytes again, so the longer element size is not carried over.
    EXPECT_EQ(ListChunks("long")[0].size, 280u);
}

} // namespace
