/*
 * Checks the editing of an emitter's property curves. The keys of an emitter lie in one shared
 * array, and each property record owns a run of it, given by first key and count. Inserting,
 * removing and sorting keys must keep these runs free of gaps and overlaps and move the runs
 * behind an edit. Keys of string kinds hold offsets into a shared pool of NUL-terminated texts, so
 * changing one text means correcting the offsets of the others. The last tests turn keys into the
 * texts shown to the user.
 */
#include "editor/particles/PropertyCurves.h"

#include "editor/particles/EmitterTables.h"
#include "effects/particles/ParticleProperties.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Pool = std::vector<std::uint8_t>;

// A key stores value and variance as raw 32-bit words, so the numbers go in as the bits of a
// float. KeyFloat turns them back.
PropertyKey NumberKey(float time, float value, float variance = 0.0f)
{
    return {time, FloatKeyWord(value), FloatKeyWord(variance)};
}

// The runs together cover the keys without gaps or overlaps.
void ExpectContiguousRuns(const EmitterRecord& e)
{
    // Records are kept by property code, which need not be the order of their runs in the key
    // array. The runs are therefore copied and sorted by first key before they are followed from
    // end to end.
    std::vector<std::pair<int, int>> runs;
    for (const PropertyRecord& r : e.properties) {
        EXPECT_GE(r.keyCount, 1) << "code " << r.code;
        runs.emplace_back(r.firstKey, r.keyCount);
    }
    std::sort(runs.begin(), runs.end());
    std::size_t next = 0;
    for (const auto& [first, count] : runs) {
        EXPECT_EQ(static_cast<std::size_t>(first), next);
        next += static_cast<std::size_t>(count);
    }
    // Catches keys after the last run that no record owns. Runs (0, 2) and (2, 2) lead to 4, which
    // has to be the number of keys.
    EXPECT_EQ(next, e.keys.size());
}

// Speed (2 keys) then Size - Width (2 keys).
EmitterRecord TwoProperties()
{
    EmitterRecord e;
    // Size width owns keys 0 and 1, speed keys 2 and 3. The tests below rely on these positions.
    e.properties = {{kPropSizeWidth, 0, 2}, {kPropSpeed, 2, 2}};
    e.keys = {NumberKey(0.0f, 1.0f), NumberKey(1.0f, 2.0f), NumberKey(0.0f, 3.0f), NumberKey(0.5f, 4.0f)};
    return e;
}

TEST(PropertyCurvesTest, InsertPropertyAppendsOneKeyAndKeepsRecordsByCode)
{
    EmitterRecord e = TwoProperties();
    ASSERT_TRUE(InsertProperty(e, kPropOpacity));
    ASSERT_EQ(e.properties.size(), 3u);
    const PropertyRecord& opacity = e.properties[0];
    EXPECT_EQ(opacity.code, kPropOpacity);
    // The record goes to the front by its code, but its key is appended at index 4. That way no
    // existing run has to move, and the order of the records differs from the order of the runs.
    EXPECT_EQ(opacity.firstKey, 4);
    EXPECT_EQ(opacity.keyCount, 1);
    EXPECT_EQ(opacity.editorFlags, 0);
    ASSERT_EQ(e.keys.size(), 5u);
    EXPECT_EQ(e.keys[4].time, 0.0f);
    EXPECT_EQ(e.keys[4].value, 0u);
    EXPECT_EQ(e.keys[4].variance, 0u);
    EXPECT_EQ(e.properties[1].code, kPropSizeWidth);
    EXPECT_EQ(e.properties[2].code, kPropSpeed);

    // A kind already present, or a code past the table, inserts nothing.
    EXPECT_FALSE(InsertProperty(e, kPropSpeed));
    EXPECT_FALSE(InsertProperty(e, 44));
    EXPECT_EQ(e.keys.size(), 5u);
    // A constant kind gets its one key.
    EXPECT_TRUE(InsertProperty(e, kPropBindedMesh));
    EXPECT_EQ(e.properties.back().code, kPropBindedMesh);
}

TEST(PropertyCurvesTest, InsertKeyOpensTheRunAndMovesLaterRuns)
{
    EmitterRecord e = TwoProperties();
    // The new key is all zeros and takes the first place of the run, so the former key 2, with
    // value 3.0, moves to index 3. The run before it is not affected.
    ASSERT_TRUE(InsertKey(e, kPropSpeed)); // its run starts at key 2
    EXPECT_EQ(e.properties[1].firstKey, 2);
    EXPECT_EQ(e.properties[1].keyCount, 3);
    EXPECT_EQ(e.keys[2].time, 0.0f);
    EXPECT_EQ(e.keys[2].value, 0u);
    EXPECT_EQ(KeyFloat(e.keys[3].value), 3.0f);
    ExpectContiguousRuns(e);

    // Growing the first run by one key pushes the start of the speed run from 2 to 3. Without that
    // shift both records would claim key 2.
    ASSERT_TRUE(InsertKey(e, kPropSizeWidth));
    EXPECT_EQ(e.properties[0].keyCount, 3);
    EXPECT_EQ(e.properties[1].firstKey, 3);
    ExpectContiguousRuns(e);

    EmitterRecord constant;
    ASSERT_TRUE(InsertProperty(constant, kProp3DSoundLoopCount));
    // A constant kind has one key for its whole life, so a second one is refused and the key array
    // stays as it was.
    EXPECT_FALSE(InsertKey(constant, kProp3DSoundLoopCount));
    EXPECT_FALSE(InsertKey(constant, kPropSpeed)); // no such record
    EXPECT_EQ(constant.keys.size(), 1u);
}

TEST(PropertyCurvesTest, KeyLimitsOfTheByteWideFields)
{
    // 255 keys in one property: the property is full, the emitter is not.
    EmitterRecord e;
    ASSERT_TRUE(InsertProperty(e, kPropSpeed));
    // InsertProperty has already added the first key, and the loop fills the run up to 255, the
    // largest count that fits in a byte.
    while (e.keys.size() < kMaxPropertyKeys)
        ASSERT_TRUE(InsertKey(e, kPropSpeed));
    EXPECT_FALSE(HasRoomForKey(e, FindProperty(e, kPropSpeed)));
    EXPECT_FALSE(InsertKey(e, kPropSpeed));
    EXPECT_EQ(FindProperty(e, kPropSpeed)->keyCount, 255);
    // Without a record the question is only whether the emitter has room for one more key, and
    // with 255 it does.
    EXPECT_TRUE(HasRoomForKey(e, nullptr));

    // The 256th key fits through another property; the 257th does not.
    ASSERT_TRUE(InsertProperty(e, kPropOpacity));
    // 255 speed keys and one for opacity make 256, the limit of the emitter. From here on a new
    // property is refused, and so is a key for opacity, although that run holds only one.
    EXPECT_EQ(e.keys.size(), kMaxEmitterKeys);
    EXPECT_FALSE(HasRoomForKey(e, nullptr));
    EXPECT_FALSE(InsertProperty(e, kPropRotation));
    EXPECT_FALSE(InsertKey(e, kPropOpacity));
    EXPECT_EQ(e.keys.size(), kMaxEmitterKeys);
    ExpectContiguousRuns(e);
}

TEST(PropertyCurvesTest, RemoveKeyClosesTheRunAndDropsEmptyRecords)
{
    EmitterRecord e = TwoProperties();
    ASSERT_TRUE(RemoveKey(e, kPropSizeWidth, 1));
    EXPECT_EQ(e.properties[0].keyCount, 1);
    // The run before it lost one key, so speed now starts at 1 instead of 2.
    EXPECT_EQ(e.properties[1].firstKey, 1);
    ExpectContiguousRuns(e);
    // the only key of a property removes its record
    ASSERT_TRUE(RemoveKey(e, kPropSizeWidth, 0));
    ASSERT_EQ(e.properties.size(), 1u);
    EXPECT_EQ(e.properties[0].code, kPropSpeed);
    EXPECT_EQ(e.properties[0].firstKey, 0);
    // With the size width record gone, the speed run starts at 0, and its first key still has the
    // value 3.0.
    EXPECT_EQ(KeyFloat(e.keys[0].value), 3.0f);
    ExpectContiguousRuns(e);
    EXPECT_FALSE(RemoveKey(e, kPropSpeed, 2)); // past the run
    EXPECT_FALSE(RemoveKey(e, kPropColor, 0));

    // The emitter's last key takes the pool with it.
    EmitterRecord sound;
    ASSERT_TRUE(InsertProperty(sound, kPropPlay2DSound));
    SetKeyString(sound, 0, "boom");
    ASSERT_FALSE(sound.stringPool.empty());
    ASSERT_TRUE(RemoveKey(sound, kPropPlay2DSound, 0));
    EXPECT_TRUE(sound.properties.empty() && sound.keys.empty() && sound.stringPool.empty());
}

TEST(PropertyCurvesTest, RemovingAStringKeyMovesTheOtherStrings)
{
    EmitterRecord e;
    ASSERT_TRUE(InsertProperty(e, kPropPlay3DSound));
    ASSERT_TRUE(InsertKey(e, kPropPlay3DSound));
    SetKeyString(e, 0, "ab");
    SetKeyString(e, 1, "c");
    // The pool starts with a NUL, so that offset 0 can mean "no string". "ab" sits at 1 and 2 with
    // its NUL at 3, which puts "c" at 4.
    ASSERT_EQ(e.keys[1].value, 4u);
    ASSERT_TRUE(RemoveKey(e, kPropPlay3DSound, 0));
    ASSERT_EQ(e.keys.size(), 1u);
    // The text is read through the key's own offset. What matters is that the key still finds "c",
    // wherever it now lies in the pool.
    EXPECT_EQ(PoolString(e.stringPool, e.keys[0].value), "c");
}

// One edit of a string pool: the pool and the key offsets before, the key that gets a new text,
// and the pool and offsets expected afterwards.
struct PoolCase {
    const char* what;
    Pool pool;
    std::vector<std::uint32_t> offsets; // of keys 0.. (all of a string kind)
    std::size_t key;
    std::string text;
    Pool expectedPool;
    std::vector<std::uint32_t> expectedOffsets;
};

TEST(PropertyCurvesTest, SetKeyStringKeepsEveryOtherString)
{
    // The new text and its NUL replace the characters of the old text, whose own NUL stays behind.
    // In the first case "ab" (2 bytes) gives way to "xyz" and a NUL (4 bytes), so "c" moves from 4
    // to 6. Empty text leaves just the NUL, so "c" moves back from 4 to 3 and the key gets offset
    // 0. A key without a usable offset has nothing to replace, and its text is appended at the end
    // of the pool.
    const PoolCase cases[] = {
        {"longer text in the middle", {0, 'a', 'b', 0, 'c', 0}, {1, 4}, 0, "xyz",
         {0, 'x', 'y', 'z', 0, 0, 'c', 0}, {1, 6}},
        {"key at an empty string", {0, 'a', 0, 0, 'c', 0}, {1, 3, 4}, 1, "xy",
         {0, 'a', 0, 'x', 'y', 0, 0, 'c', 0}, {1, 3, 7}},
        {"first string of an empty pool", {}, {0}, 0, "a", {0, 'a', 0}, {1}},
        {"key without a string appends", {0, 'c', 0}, {1, 0}, 1, "de", {0, 'c', 0, 'd', 'e', 0}, {1, 3}},
        {"empty text clears the key", {0, 'a', 'b', 0, 'c', 0}, {1, 4}, 0, "", {0, 0, 0, 'c', 0}, {0, 3}},
        {"offset outside the pool counts as none", {0, 'c', 0}, {1, 99}, 1, "d", {0, 'c', 0, 'd', 0}, {1, 3}},
    };
    for (const PoolCase& c : cases) {
        EmitterRecord e;
        // The record covers every key with a string kind, so each value is treated as an offset.
        // The next test mixes in number keys.
        e.properties = {{kPropPlay3DSound, 0, static_cast<std::uint8_t>(c.offsets.size())}};
        for (std::uint32_t offset : c.offsets)
            e.keys.push_back({0.0f, offset, 0});
        e.stringPool = c.pool;
        SetKeyString(e, c.key, c.text);
        EXPECT_EQ(e.stringPool, c.expectedPool) << c.what;
        std::vector<std::uint32_t> offsets;
        for (const PropertyKey& k : e.keys)
            offsets.push_back(k.value);
        EXPECT_EQ(offsets, c.expectedOffsets) << c.what;
        // Whatever the exact layout, an offset has to be 0 or point to a string inside the pool.
        for (std::uint32_t offset : offsets)
            EXPECT_TRUE(offset == 0 || IsPoolOffsetValid(e.stringPool, offset)) << c.what;
    }
}

TEST(PropertyCurvesTest, SetKeyStringLeavesNumberKeysAlone)
{
    EmitterRecord e;
    e.properties = {{kPropSpeed, 0, 1}, {kPropPlay2DSound, 1, 2}};
    // The speed key holds 5, which would also be a possible offset behind the edited string. Only
    // the kind of its property tells that it must not be shifted along with the 4.
    e.keys = {{0.0f, 5u, 0}, {0.0f, 1u, 0}, {0.0f, 4u, 0}};
    e.stringPool = {0, 'a', 'b', 0, 'c', 0};
    SetKeyString(e, 1, "wxyz");
    EXPECT_EQ(e.keys[0].value, 5u); // a number's bits, not an offset
    EXPECT_EQ(PoolString(e.stringPool, e.keys[2].value), "c");
}

TEST(PropertyCurvesTest, SortFollowsTheKeyByIndexWithEqualTimesStable)
{
    EmitterRecord e = TwoProperties();
    // Speed has the last run, so a key pushed to the end of the array can join it by raising the
    // count alone.
    e.keys.push_back(NumberKey(0.2f, 5.0f));
    e.properties[1].keyCount = 3; // Speed: 0.0, 0.5, 0.2 at keys 2..4
    // A real key may hold the old marker value as its variance.
    e.keys[3].variance = FloatKeyWord(-1000000.0f);
    // Indexes count from the start of the key array, not of the run. The followed key at time 0.5
    // starts at 3 and ends at 4, because the key at 0.2 moves in front of it.
    EXPECT_EQ(SortPropertyKeys(e, kPropSpeed, 3), 4u);
    EXPECT_EQ(KeyFloat(e.keys[2].value), 3.0f);
    EXPECT_EQ(KeyFloat(e.keys[3].value), 5.0f);
    EXPECT_EQ(KeyFloat(e.keys[4].value), 4.0f);
    EXPECT_EQ(KeyFloat(e.keys[4].variance), -1000000.0f);
    EXPECT_EQ(KeyFloat(e.keys[0].value), 1.0f); // other runs untouched

    // Keys less than 0.001 apart still sort by their exact times; equal ones keep their order.
    EmitterRecord close;
    close.properties = {{kPropSpeed, 0, 4}};
    close.keys = {NumberKey(0.5004f, 1.0f), NumberKey(0.5f, 2.0f), NumberKey(0.5f, 3.0f), NumberKey(0.1f, 4.0f)};
    // In time order the values are 4, 2, 3, 1. The followed key is the second of the two at 0.5,
    // and it stays at index 2 because equal times do not swap.
    EXPECT_EQ(SortPropertyKeys(close, kPropSpeed, 2), 2u);
    std::vector<float> values;
    for (const PropertyKey& k : close.keys)
        values.push_back(KeyFloat(k.value));
    EXPECT_EQ(values, (std::vector<float>{4.0f, 2.0f, 3.0f, 1.0f}));
    // With no record there is nothing to sort, and the index comes back as it was given.
    EXPECT_EQ(SortPropertyKeys(close, kPropColor, 1), 1u); // no such record
}

// Each key's value is its place in the run before the sort.
TEST(PropertyCurvesTest, SortMovesTheFollowedKeyWhereAStableSortPutsIt)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        std::size_t followed;
    };
    const Case cases[] = {
        {"moved past two later keys", {0.1f, 0.6f, 0.3f, 0.5f, 0.7f}, 1},
        {"moved before two earlier keys", {0.1f, 0.3f, 0.5f, 0.2f, 0.7f}, 3},
        {"in place", {0.1f, 0.3f, 0.5f}, 1},
        {"to the front", {0.2f, 0.3f, 0.0f}, 2},
        {"to the end", {1.0f, 0.3f, 0.5f}, 0},
        {"onto equal times after it", {0.1f, 0.5f, 0.5f, 0.5f, 0.9f}, 1},
        {"onto equal times before it", {0.1f, 0.5f, 0.5f, 0.5f, 0.9f}, 3},
        {"past equal times", {0.6f, 0.5f, 0.5f, 0.9f}, 0},
        {"others out of order", {0.1f, 0.9f, 0.4f, 0.2f, 0.5f}, 2},
        {"followed outside the run", {0.9f, 0.1f, 0.5f}, 7},
    };
    for (const Case& c : cases) {
        EmitterRecord e;
        e.properties = {{kPropSpeed, 1, static_cast<std::uint8_t>(c.times.size())}};
        // The run starts at key 1, so mixing up a place in the run with an index of the array
        // would show, as would a sort that reaches outside the run.
        e.keys.push_back(NumberKey(0.0f, -1.0f)); // a key before the run
        for (std::size_t i = 0; i < c.times.size(); ++i)
            e.keys.push_back(NumberKey(c.times[i], static_cast<float>(i)));
        std::vector<std::size_t> order(c.times.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c.times[a] < c.times[b]; });
        const std::size_t followed = 1 + c.followed;
        // In the first case the times 0.1, 0.6, 0.3, 0.5, 0.7 sort to the places 0, 2, 3, 1, 4.
        // The followed place 1 is then fourth, so the expected index is 1 + 3 = 4. A followed
        // index outside the run is expected back unchanged.
        const std::size_t expectedIndex = c.followed < order.size()
            ? 1 + static_cast<std::size_t>(std::find(order.begin(), order.end(), c.followed) - order.begin())
            : followed;
        EXPECT_EQ(SortPropertyKeys(e, kPropSpeed, followed), expectedIndex) << c.name;
        std::vector<std::size_t> places;
        for (std::size_t i = 1; i < e.keys.size(); ++i)
            places.push_back(static_cast<std::size_t>(KeyFloat(e.keys[i].value)));
        // Each value is the key's old place, so reading the values in the new order gives the
        // permutation, which has to equal that of the standard stable sort.
        EXPECT_EQ(places, order) << c.name;
        EXPECT_EQ(KeyFloat(e.keys[0].value), -1.0f) << c.name;
    }
}

TEST(PropertyCurvesTest, KeyTimesInWholePercent)
{
    // Percentages are rounded to the nearest whole number and not cut off: 0.996 gives 99.6 and so
    // 100, while 0.994 gives 99.4 and so 99.
    const std::pair<float, int> cases[] = {{0.335f, 34}, {0.994f, 99}, {0.996f, 100}, {0.0f, 0}, {1.0f, 100}};
    for (const auto& [time, percent] : cases)
        EXPECT_EQ(KeyTimePercent(time), percent) << time;
}

TEST(PropertyCurvesTest, KeyTextsOfEveryKindRow)
{
    // Under a locale with a decimal comma the texts still have to show a point, as in "2.5".
    CommaDecimalLocale comma;
    EmitterRecord e;
    e.stringPool = {0, 'f', 'x', '\\', 'b', 'o', 'o', 'm', 0};
    struct Case {
        std::uint32_t code;
        PropertyKey key;
        const char* text;
    };
    // Colours are packed with red in the third byte: 0x00FF8000 reads as 255, 128, 0. The
    // percentage is padded to three places. Constant kinds such as the bound mesh show no time,
    // even though their keys here have 0.7 or 0.3. The variance appears behind the value only when
    // it is not zero.
    const Case cases[] = {
        {kPropColor, {0.335f, 0x00FF8000, 0}, "[ 34%] : R:255 G:128 B:0"},
        {kPropBeamEndColor, {1.0f, 0x00010203, 0}, "[100%] : R:1 G:2 B:3"},
        {kPropLightState, {0.5f, 1, 0}, "[ 50%] : On"},
        {kPropLightState, {0.5f, 0, 0}, "[ 50%] : Off"},
        {kPropPlay3DSound, {0.0f, 1, 0}, "[  0%] : fx\\boom"},
        {kPropBeamTargetHitParticle, {0.0f, 0, 0}, "[  0%] : <none>"},
        {kPropBindedMesh, {0.7f, 1, 0}, "fx\\boom"},
        {kPropBindedEntityName, {0.7f, 0, 0}, "<none>"},
        {kPropBeamNodeBits, NumberKey(0.3f, 2.5f, 0.25f), "2.5 \u00B1 0.25"},
        {kProp2DSoundLoopCount, NumberKey(0.3f, 3.0f), "3"},
        {kPropOpacity, NumberKey(0.994f, 0.5f, 0.125f), "[ 99%] : 0.5 \u00B1 0.125"},
        {kPropSpeed, NumberKey(0.996f, 1.5f), "[100%] : 1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropertyKeyText(e, c.code, c.key), c.text) << c.code;
}

} // namespace
