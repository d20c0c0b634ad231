/*
 * Checks the animation pack in both directions: reading packs assembled chunk by chunk in memory,
 * and building packs from clip files on disk. The reading tests start from ValidPackChunks,
 * usually alter it, write it through Open and examine the AnimationPack or a KeyframeAnimation
 * built from it. The building tests lay out clips, run the builder through Build, then inspect
 * output.pck raw through ChunkFile or load clips from it after ReopenAnimationPack. All files use
 * relative names in the working directory, and the opened pack and the log are shared state, so
 * tests reset them explicitly.
 */
#include "effects/animation/AnimationPack.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "foundation/ChunkFile.h"
#include "testing/ChunkFileFixture.h"
#include "testing/MathExpect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Turns the record's 32-bit fields into bytes. Eleven fields give the 44-byte header, so field k
// sits at offset 4k: the length in milliseconds, field 5, is at offset 20. The damage cases below
// address fields by these offsets.
std::string Header(std::vector<std::uint32_t> fields) { return BytesOf(fields); }

// One clip "c.ani": object "bone" (a root, flags 0x2001) with one scale key,
// two rotation keys and one translation key over one second, one system
// string, the system text "?" and one particle event.
std::vector<FixtureChunk> ValidPackChunks()
{
    // The second key has a half angle of 0.3927, about pi/8, so the bone turns by roughly 45
    // degrees about z over the second.
    const Quaternion rotations[2] = {{0, 0, 0, 1}, {0, 0, std::sin(0.3927f), std::cos(0.3927f)}};
    std::uint8_t negate = 0;
    float angle = 0.0f, inverseSine = 0.0f;
    // A pack stores the slerp terms of each interval between two rotation keys, so the fixture
    // computes them the same way instead of writing constants. Two keys on one object make one
    // interval, hence one flag, one angle and one inverse sine at the end of key0.
    rotations[0].PrepareSlerp(rotations[1], negate, angle, inverseSine);
    // The name block begins with a NUL, so offset 0 is the empty name and "bone" starts at offset
    // 1. That is why name_array holds 1 and parent_array holds 0, the parent of a root. The block
    // is given an explicit length of 6 because a plain string literal would end at its first NUL.
    return {
        {"animation", -1, {TextElement("c.ani")}},
        {"text", -1, {TextElement("s0"), TextElement("?"), std::string("\0bone\0", 6)}},
        {"type_array", -1, {BytesOfValue<std::uint32_t>(0x2001)}},
        {"name_array", -1, {BytesOfValue<std::uint16_t>(1)}},
        {"parent_array", -1, {BytesOfValue<std::uint16_t>(0)}},
        {"attr0", -1,
            {Header({0, 1, 1, 0, 1, 1000, 0, 0, 0, 1, 0}), U32Bytes(0), U32Bytes(0), BytesOfValue(0.5f),
                TextElement("fx.psf")}},
        {"key0", -1,
            {U32Bytes(1), U32Bytes(2), U32Bytes(1), BytesOf(std::vector<float>{0}), BytesOf(std::vector<float>{0, 1}),
                BytesOf(std::vector<float>{0}), BytesOfValue(Vector3{2, 2, 2}),
                std::string(reinterpret_cast<const char*>(rotations), 32), BytesOfValue(Vector3{1, 2, 3}),
                BytesOfValue(negate), BytesOfValue(angle), BytesOfValue(inverseSine)}},
    };
}

// Supplies Open, which puts a chunk list on disk as fixture.pck and opens it as a pack. The file
// name is fixed and each call overwrites it; the expected refusal message further down contains
// that name.
struct PackFileTest : ClipTest {
    std::unique_ptr<AnimationPack> Open(const std::vector<FixtureChunk>& chunks)
    {
        WriteFileBytes("fixture.pck", MakeChunkFileBytes(chunks));
        return std::make_unique<AnimationPack>("fixture.pck");
    }
};

// Reads back each part of the valid fixture, so the damage cases below can start from chunks known
// to give a full clip. Without this test an empty clip there could come from a bad fixture rather
// than from the damage.
TEST_F(PackFileTest, ClipIsBuiltFromItsRecordPoolsAndKeys)
{
    auto pack = Open(ValidPackChunks());
    KeyframeAnimation clip(*pack, 0, 0);
    EXPECT_STREQ(clip.GetString(0), "c.ani");
    ASSERT_EQ(clip.GetObjectCount(), 1);
    EXPECT_STREQ(clip.GetObjectName(0), "bone");
    // Offset 0 in parent_array is the empty name, which the clip reports as having no parent.
    EXPECT_EQ(clip.GetParentNameId(0), kNoName);
    // The stored flags are 0x2001; the clip hands out 0x0001, without the 0x2000 bit.
    EXPECT_EQ(clip.GetObjectFlags(0), 0x0001u);
    EXPECT_FLOAT_EQ(clip.GetLength(), 1.0f);
    EXPECT_STREQ(clip.GetSystemText(), "?");
    EXPECT_THAT(clip.GetSystemStrings(), ElementsAre("s0"));
    ASSERT_EQ(clip.GetParticleEventCount(), 1);
    EXPECT_STREQ(clip.GetParticleEvent(0)->GetName(), "fx.psf");
    EXPECT_FLOAT_EQ(clip.GetParticleEvent(0)->time, 0.5f);

    // Time 0.5 lies halfway between the rotation keys at 0 and 1, so the half angle must be 0.3927
    // / 2 = 0.19635. Scale and translation have one key each and hold their value.
    KeyTransform pose;
    clip.EvaluateObject(0, 0.5f, pose);
    EXPECT_TRUE(Vec3Near(pose.scale, {2, 2, 2}));
    EXPECT_TRUE(Vec3Near(pose.translation, {1, 2, 3}));
    EXPECT_TRUE(QuaternionNear(pose.rotation, {0, 0, std::sin(0.19635f), std::cos(0.19635f)}, 1e-4f));
}

// Breaks one property of the valid pack at a time and expects the whole clip to be refused: no
// objects, no events, no system text, and exactly one log line. A half-filled clip would fail here
// even if its remaining data were usable.
TEST_F(PackFileTest, EachDamagedFieldGivesAnEmptyClip)
{
    using Chunks = std::vector<FixtureChunk>;
    // These helpers return references into the chunk list passed in, so an assignment through them
    // changes the pack that is about to be written.
    const auto attr = [](Chunks& c) -> std::vector<std::string>& { return FindFixtureChunk(c, "attr0")->elements; };
    const auto key = [](Chunks& c) -> std::vector<std::string>& { return FindFixtureChunk(c, "key0")->elements; };
    // The returned closures are stored in the case table and run later, after header has returned,
    // so they capture everything by value.
    const auto header = [attr](std::size_t offset, std::uint32_t value) {
        return [attr, offset, value](Chunks& c) { PutU32(attr(c)[0], offset, value); };
    };
    // Replaces element e of key0 as a whole. Elements 0 to 2 are the key counts, 3 to 5 the times,
    // 6 to 8 the values and 9 to 11 the interval terms, each group of keys in the order scale,
    // rotation, translation.
    const auto keyElement = [key](int e, std::string bytes) { return [key, e, bytes](Chunks& c) { key(c)[e] = bytes; }; };
    // Erases the chunk by name, so the pack still lists the clip while its record or its keys
    // cannot be found.
    const auto remove = [](const char* name) {
        return [name](Chunks& c) { std::erase_if(c, [name](const FixtureChunk& k) { return k.name == name; }); };
    };
    struct Case {
        const char* what;
        std::function<void(Chunks&)> damage;
    };
    // In the labels n is the object count and S, R and T are the total key counts; here n = 1, S =
    // 1, R = 2, T = 1. Valid sizes are therefore 4 bytes per count element, 4, 8 and 4 for the
    // times, 12, 32 and 12 for the values, and R - n = 1 interval with 1, 4 and 4 bytes. The
    // parent entry 0x10000 would become the valid entry 0 if it were cut to 16 bits.
    const Case cases[] = {
        {"header of 40 bytes", [attr](Chunks& c) { attr(c)[0].resize(40); }},
        {"header of 48 bytes", [attr](Chunks& c) { attr(c)[0] += U32Bytes(0); }},
        {"particle events beyond the chunk", header(36, 2)},
        {"a sound event beyond the chunk", header(40, 1)},
        {"system text index outside its table", header(12, 1)},
        {"system string index outside its table", [attr](Chunks& c) { attr(c)[1] = U32Bytes(1); }},
        {"name entry outside its pool", header(24, 1)},
        {"type entry outside its pool", header(28, 1)},
        {"parent entry outside its pool", header(32, 0x10000)},
        {"name count not the name entry's length", header(8, 2)},
        {"fewer names than objects",
            [header](Chunks& c) {
                // The count and the name entry are emptied together, so they agree with each other
                // and only the comparison with the object count is left to refuse the clip.
                header(8, 0)(c);
                FindFixtureChunk(c, "name_array")->elements[0] = "";
            }},
        {"type entry longer than the objects",
            [](Chunks& c) { FindFixtureChunk(c, "type_array")->elements[0] = U32Bytes(1) + U32Bytes(1); }},
        {"parent entry longer than the objects",
            [](Chunks& c) { FindFixtureChunk(c, "parent_array")->elements[0] = std::string(4, '\0'); }},
        {"scale counts not 4n", keyElement(0, U32Bytes(1) + U32Bytes(1))},
        {"an object without scale keys",
            [key](Chunks& c) {
                // Zero scale keys with empty times and values satisfy the length rules 4S and 12S.
                // What remains wrong is an object that has no key to evaluate.
                key(c)[0] = U32Bytes(0);
                key(c)[3] = key(c)[6] = "";
            }},
        {"scale times not 4S", keyElement(3, std::string(8, '\0'))},
        {"rotation times not 4R", keyElement(4, std::string(4, '\0'))},
        {"translation times not 4T", keyElement(5, "")},
        {"scale values not 12S", keyElement(6, std::string(8, '\0'))},
        {"rotation values not 16R", keyElement(7, std::string(16, '\0'))},
        {"translation values not 12T", keyElement(8, std::string(24, '\0'))},
        {"interval flags not R - n", keyElement(9, std::string(2, '\0'))},
        {"interval angles not 4(R - n)", keyElement(10, "")},
        {"inverse sines not 4(R - n)", keyElement(11, std::string(8, '\0'))},
        {"interval elements missing", [key](Chunks& c) { key(c).resize(9); }},
        {"record chunk missing", remove("attr0")},
        {"key chunk missing", remove("key0")},
        {"object name offset outside the name block",
            [](Chunks& c) { FindFixtureChunk(c, "name_array")->elements[0] = BytesOfValue<std::uint16_t>(6); }},
        {"parent name offset outside the name block",
            [](Chunks& c) { FindFixtureChunk(c, "parent_array")->elements[0] = BytesOfValue<std::uint16_t>(0xFFFF); }},
        {"object name without its NUL in the block",
            [](Chunks& c) { FindFixtureChunk(c, "text")->elements[2] = std::string("\0bone", 5); }},
        {"no name block", [](Chunks& c) { FindFixtureChunk(c, "text")->elements.resize(2); }},
    };
    // Each case begins with fresh chunks, so damage never adds up from one case to the next.
    for (const Case& c : cases) {
        Chunks chunks = ValidPackChunks();
        c.damage(chunks);
        auto pack = Open(chunks);
        // The log is closed and deleted after the pack is opened and before the clip is built. The
        // file then holds only what building this clip wrote, which the exact comparison below
        // relies on.
        CloseLogFiles();
        std::filesystem::remove("!.log");
        KeyframeAnimation clip(*pack, 0, 0);
        EXPECT_EQ(clip.GetObjectCount(), 0) << c.what;
        EXPECT_EQ(clip.GetParticleEventCount(), 0) << c.what;
        EXPECT_EQ(clip.GetSystemText(), nullptr) << c.what;
        // The clip name comes from the animation chunk, which no case touches, so even a refused
        // clip can still say which one it is.
        EXPECT_STREQ(clip.GetString(0), "c.ani") << c.what;
        // One line naming the pack and the clip.
        const std::string refusal = "Animation pack fixture.pck: clip c.ani is damaged and stays empty";
        EXPECT_EQ(clip.GetRefusal(), refusal) << c.what;
        // Closed again so that the message is in the file before it is read. A log line starts
        // with its line break, hence the leading "\n".
        CloseLogFiles();
        EXPECT_EQ(ReadFileBytes("!.log"), "\n" + refusal) << c.what;
    }

    // An undamaged clip logs nothing.
    CloseLogFiles();
    std::filesystem::remove("!.log");
    auto pack = Open(ValidPackChunks());
    EXPECT_EQ(KeyframeAnimation(*pack, 0, 0).GetRefusal(), "");
    EXPECT_FALSE(std::filesystem::exists("!.log"));
}

// The record is renamed from attr0 to attr1, so clip 0 has none. Asking twice checks that a failed
// load gives the same answer the second time. Index 1 also gives null although a chunk attr1 now
// exists, because the animation chunk lists a single clip.
TEST_F(PackFileTest, AMissingRecordStaysMissing)
{
    std::vector<FixtureChunk> chunks = ValidPackChunks();
    FindFixtureChunk(chunks, "attr0")->name = "attr1";
    auto pack = Open(chunks);
    EXPECT_EQ(pack->LoadClipRecord(0), nullptr);
    EXPECT_EQ(pack->LoadClipRecord(0), nullptr);
    EXPECT_EQ(pack->LoadClipRecord(1), nullptr); // no such clip
    EXPECT_EQ(KeyframeAnimation(*pack, 0, 0).GetObjectCount(), 0);
}

// GetText returns a string only if the offset lies in the name block and a NUL follows before the
// block ends. In the 5-byte block "\0bone", offset 0 is an empty string, offset 1 runs to the end
// without a NUL, and offset 5 is already one past the last byte.
TEST_F(PackFileTest, TextsOutsideTheNameBlockAreNone)
{
    std::vector<FixtureChunk> chunks = ValidPackChunks();
    FindFixtureChunk(chunks, "text")->elements[2] = std::string("\0bone", 5);
    auto pack = Open(chunks);
    EXPECT_STREQ(pack->GetText(0), "");
    EXPECT_EQ(pack->GetText(1), nullptr); // no NUL before the block ends
    EXPECT_EQ(pack->GetText(5), nullptr);
    EXPECT_EQ(pack->GetText(0xFFFF), nullptr);

    // With no text chunk at all even offset 0, normally the empty name, gives null.
    std::erase_if(chunks, [](const FixtureChunk& c) { return c.name == "text"; });
    EXPECT_EQ(Open(chunks)->GetText(0), nullptr);
}

// The first two names differ only in case, and a lookup gives the lower index. Both still count,
// so b.ani is clip 2. The path belongs to the name: "run.ani" does not match "a\Run.ani".
TEST_F(PackFileTest, FindClipIgnoresCaseAndTakesTheFirst)
{
    std::vector<FixtureChunk> chunks = ValidPackChunks();
    FindFixtureChunk(chunks, "animation")->elements[0] = std::string("a\\Run.ani\0A\\RUN.ANI\0b.ani\0", 26);
    auto pack = Open(chunks);
    EXPECT_EQ(pack->GetClipCount(), 3);
    EXPECT_EQ(pack->FindClip("a\\run.ani"), 0);
    EXPECT_EQ(pack->FindClip("B.ANI"), 2);
    EXPECT_EQ(pack->FindClip("run.ani"), -1);
}

// A pack that cannot be opened behaves as an empty one: each query gives its "nothing" value and a
// clip built from it has no objects. The same holds for the clip count of a file that is not a
// chunk file.
TEST_F(PackFileTest, AMissingPackHasNoClips)
{
    AnimationPack pack("none.pck");
    EXPECT_EQ(pack.GetClipCount(), 0);
    EXPECT_EQ(pack.FindClip("c.ani"), -1);
    EXPECT_EQ(pack.LoadClipRecord(0), nullptr);
    EXPECT_EQ(pack.GetText(0), nullptr);
    EXPECT_TRUE(pack.GetTypeEntry(0).empty());
    EXPECT_EQ(KeyframeAnimation(pack, 0, 0).GetObjectCount(), 0);

    WriteFileBytes("junk.pck", "not a chunk file");
    EXPECT_EQ(AnimationPack("junk.pck").GetClipCount(), 0);
}

// Two clips over one skeleton: "walk.ani" with moving keys, system text and
// events; "sub\idle.ani" without system text, with one rotation key per object.
// The object names are the test's own: the run's name table keeps the case of
// a name's first use.
struct PackBuildTest : ClipTest {
    // The clips are written before each test body, so Build finds them along with any file the
    // test adds.
    PackBuildTest()
    {
        FixtureAni walk;
        walk.systemText = "exporter";
        walk.systemStrings = {"1.2", "Max"};
        walk.lengthMs = 1000;
        walk.objects = {MovingObject("packpelvis", -1, {0, 400, 1000}), MovingObject("PackThigh", 0, {0, 1000})};
        walk.particleEvents = {{1, 0.5f, "dust.psf"}};
        walk.soundEvents = {{1, 100, 200, 1, 0.25f, "step.wav"}};
        WriteAniFixture("walk.ani", walk);

        FixtureAni idle;
        idle.lengthMs = 2000;
        idle.systemStrings = {"1.2"};
        idle.objects = walk.objects;
        // Idle keeps the names, parents and flags of walk, which lets the two clips share pool
        // entries. One rotation key per object leaves no interval, so its key chunk can do without
        // the interval elements.
        for (FixtureAniObject& o : idle.objects) {
            o.rotationTimes = {0};
            o.rotations = {o.rotations[1]};
        }
        std::filesystem::create_directory("sub");
        WriteAniFixture("sub/idle.ani", idle);
    }
    // Replaces the process-wide pack with one that has no clips, so later tests do not find clips
    // from output.pck.
    ~PackBuildTest() override { ReopenAnimationPack("none.pck"); }

    // The constructor with a directory does the whole build, so the object is not used afterwards.
    // Its progress output is captured and returned for the tests to check.
    std::string Build()
    {
        testing::internal::CaptureStdout();
        AnimationPack builder("output.pck", ".");
        return testing::internal::GetCapturedStdout();
    }
};

// Reads element e of the named chunk as raw bytes. FindChunk also moves the file's current chunk,
// so a caller that then asks for element counts or sizes must select its own chunk first. A
// missing chunk gives a marker text, which shows up plainly in a failed comparison.
std::string ChunkElement(ChunkFile& file, const char* chunk, int e)
{
    if (!file.FindChunk(chunk, -1, kIterateNone))
        return "(no chunk)";
    std::string bytes(file.GetElementSize(e), '\0');
    file.ReadElement(e, bytes.data(), bytes.size());
    return bytes;
}

TEST_F(PackBuildTest, WritesSortedClipsSharedPoolsAndKeyChunks)
{
    const std::string output = Build();
    // the terminal shows the paths with '/'; the pack keeps the Windows form
    EXPECT_THAT(output, HasSubstr("Searching in directory .\n"));
    EXPECT_THAT(output, HasSubstr("Searching in directory ./sub\n"));
    EXPECT_THAT(output, HasSubstr("0. sub/idle.ani\n1. walk.ani\n"));
    EXPECT_THAT(output, Not(HasSubstr("\\")));

    ChunkFile file("output.pck", kChunkFileRead);
    ASSERT_EQ(file.GetMode(), kChunkFileRead);
    // The clips are sorted by path, so sub\idle.ani is clip 0 and owns attr0 and key0, while
    // walk.ani is clip 1.
    EXPECT_EQ(ChunkElement(file, "animation", 0), std::string("sub\\idle.ani\0walk.ani\0", 22));
    // Both clips use "1.2", yet it is stored once; walk refers to the pool as indices 0 and 1. A
    // clip without system text refers to "?", as idle does here.
    EXPECT_EQ(ChunkElement(file, "text", 0), std::string("1.2\0Max\0", 8));
    EXPECT_EQ(ChunkElement(file, "text", 1), std::string("?\0exporter\0", 11));
    EXPECT_EQ(ChunkElement(file, "text", 2), std::string("\0packpelvis\0PackThigh\0", 22));
    ASSERT_TRUE(file.FindChunk("key0", -1, kIterateNone));
    // Nine elements are the counts, times and values. Idle has two rotation keys for two objects,
    // so R - n = 0 and the three interval elements are left out; walk has 5 - 2 = 3 intervals and
    // all twelve elements.
    EXPECT_EQ(file.GetElementCount(), 9);
    ASSERT_TRUE(file.FindChunk("key1", -1, kIterateNone));
    EXPECT_EQ(file.GetElementCount(), 12);
    EXPECT_EQ(file.GetElementSize(9), 3u); // 2 intervals of the root, 1 of the leg

    const std::string idle = ChunkElement(file, "attr0", 0);
    const std::string walk = ChunkElement(file, "attr1", 0);
    ASSERT_EQ(idle.size(), 44u);
    // Offsets 24, 28 and 32 hold the name, type and parent entries. Equal values mean both clips
    // point at the same pool entries, in line with parent_array having one element.
    EXPECT_EQ(idle.substr(24, 12), walk.substr(24, 12)); // name, type and parent entries
    EXPECT_EQ(GetU32(idle, 12), 0u);                     // "?"
    EXPECT_EQ(GetU32(walk, 12), 1u);
    EXPECT_EQ(GetU32(idle, 20), 2000u);
    EXPECT_EQ(GetU32(walk, 36), 1u);
    EXPECT_EQ(GetU32(walk, 40), 1u);
    EXPECT_EQ(ChunkElement(file, "attr1", 1), BytesOf(std::vector<std::uint32_t>{0, 1}));
    ASSERT_TRUE(file.FindChunk("parent_array", -1, kIterateNone));
    EXPECT_EQ(file.GetElementCount(), 1);
    EXPECT_EQ(ChunkElement(file, "parent_array", 0), BytesOf(std::vector<std::uint16_t>{0, 1})); // "", "packpelvis"
    // "packpelvis" starts after the leading NUL at offset 1 and takes 11 bytes with its own NUL,
    // so "PackThigh" starts at 12.
    EXPECT_EQ(ChunkElement(file, "name_array", 0), BytesOf(std::vector<std::uint16_t>{1, 12}));
}

// Loads both clips from their files, packs them, deletes the files and compares the packed clips
// with the originals. Since the files are gone, the second load can only be served by the pack.
TEST_F(PackBuildTest, PackedClipsEvaluateLikeTheirFiles)
{
    KeyframeAnimation* files[] = {LoadAnimationClip("sub\\idle.ani", 1), LoadAnimationClip("walk.ani", 1)};
    Build();
    std::filesystem::remove("walk.ani");
    std::filesystem::remove_all("sub");
    ReopenAnimationPack("output.pck");
    EXPECT_TRUE(AnimationClipExists("walk.ani"));
    // A leading ".\" and a different case still find the packed clip.
    EXPECT_TRUE(AnimationClipExists(".\\SUB\\idle.ani"));
    EXPECT_FALSE(AnimationClipExists("run.ani"));

    for (KeyframeAnimation* ani : files) {
        KeyframeAnimation* packed = LoadAnimationClip(ani->GetString(0), 0);
        ASSERT_NE(packed, ani);
        SCOPED_TRACE(ani->GetString(0));
        ASSERT_EQ(packed->GetObjectCount(), ani->GetObjectCount());
        EXPECT_FLOAT_EQ(packed->GetLength(), ani->GetLength());
        // The pack stores "?" for a clip without system text, while the file version may give
        // null, so both are brought to "?" before comparing.
        EXPECT_STREQ(packed->GetSystemText() ? packed->GetSystemText() : "?", ani->GetSystemText() ? ani->GetSystemText() : "?");
        EXPECT_EQ(packed->GetSystemStrings(), ani->GetSystemStrings());
        EXPECT_EQ(packed->GetParticleEventCount(), ani->GetParticleEventCount());
        EXPECT_EQ(packed->GetSoundEventCount(), ani->GetSoundEventCount());
        for (int k = 0; k < ani->GetSoundEventCount(); ++k) {
            EXPECT_STREQ(packed->GetSoundEvent(k)->GetName(), ani->GetSoundEvent(k)->GetName());
            EXPECT_EQ(packed->GetSoundEvent(k)->parameter2, ani->GetSoundEvent(k)->parameter2);
        }
        for (int i = 0; i < ani->GetObjectCount(); ++i) {
            EXPECT_EQ(packed->GetObjectNameId(i), ani->GetObjectNameId(i));
            EXPECT_EQ(packed->GetParentNameId(i), ani->GetParentNameId(i));
            EXPECT_EQ(packed->GetObjectFlags(i), ani->GetObjectFlags(i));
            for (int step = 0; step < 50; ++step) {
                // Fifty samples run from -0.1 to 1.2 times the length minus 0.1, for walk from
                // -0.1 to 1.1 seconds. They cover times before the first key and after the last
                // one as well as those between.
                const float t = (static_cast<float>(step) / 49.0f) * 1.2f * ani->GetLength() - 0.1f;
                KeyTransform expected, actual;
                ani->EvaluateObject(i, t, expected);
                packed->EvaluateObject(i, t, actual);
                EXPECT_TRUE(Vec3Near(actual.scale, expected.scale)) << t;
                EXPECT_TRUE(QuaternionNear(actual.rotation, expected.rotation)) << t;
                EXPECT_TRUE(Vec3Near(actual.translation, expected.translation)) << t;
            }
        }
    }
    EXPECT_EQ(GetAnimationPack().FindClip("WALK.ANI"), 1);
}

// One track of packpelvis and two of PackThigh have key times that go backwards, such as 0, 1200,
// 600, 1500, next to tracks in order. The poses must not depend on the guesses for either kind.
TEST_F(PackBuildTest, PackedClipsGuessOnlyOverKeysInOrder)
{
    FixtureAni shuffled;
    shuffled.lengthMs = 2000;
    shuffled.objects = {TrackedObject("packpelvis", {0, 500, 1000, 1500}, {0, 1200, 600, 1500}, {0, 500, 1000, 1500}),
        TrackedObject("PackThigh", {0, 900, 300, 1500}, {0, 500, 1000, 1500}, {1500, 0})};
    WriteAniFixture("shuffled.ani", shuffled);
    Build();
    std::filesystem::remove("shuffled.ani");
    ReopenAnimationPack("output.pck");
    const KeyframeAnimation* packed = LoadAnimationClip("shuffled.ani", 0);
    ASSERT_EQ(packed->GetObjectCount(), 2);
    std::vector<float> times;
    // Samples every 0.05 seconds from 0.05 to 1.95, so the last ones lie beyond the final key at
    // 1.5 seconds.
    for (int step = 1; step < 40; ++step)
        times.push_back(0.05f * static_cast<float>(step));
    ExpectGuessesKeepThePoses(*packed, times, 4);
}

// Names are referred to by 16-bit offsets. The 300 distinct names take 242 to 244 bytes each with
// their NUL, 73090 in all, which is more than such an offset can reach. The build must then log
// the reason and leave the existing output file byte for byte as it was.
TEST_F(PackBuildTest, TooManyNamesLeaveTheOldPack)
{
    FixtureAni wide;
    for (int k = 0; k < 300; ++k)
        wide.objects.push_back(MovingObject(std::string(240, 'n') + std::to_string(k), -1, {0}));
    WriteAniFixture("wide.ani", wide);
    WriteFileBytes("output.pck", "old pack");
    Build();
    EXPECT_EQ(ReadFileBytes("output.pck"), "old pack");
    CloseLogFiles();
    EXPECT_THAT(ReadFileBytes("!.log"), HasSubstr("Animation pack output.pck has too many names"));
}

} // namespace
