/*
 * Pins the emitter data model: the default parameter block, colour splitting, the string pool, the
 * lookup tables for flags, blends and property kinds, and the repair of curves. The table tests
 * compare against literal codes and names, so renumbering a checked entry fails here. The curve
 * tests hand CheckEmitterCurves records, keys and a pool, then look at the same records and keys,
 * which it edits in place, and at its result, which says whether anything had to be repaired.
 */
#include "editor/particles/CurveCheck.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTables.h"
#include "editor/resources/Resource.h"
#include "effects/particles/ParticleBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using V = PropertyValueClass;

TEST(EmitterRecordTest, NewRecordHoldsTheDefaultBlock)
{
    const EmitterRecord record;
    EXPECT_TRUE(record.name.empty());
    EXPECT_TRUE(record.specialText.empty());
    EXPECT_EQ(record.emitterId, -1);
    EXPECT_TRUE(record.properties.empty() && record.keys.empty() && record.stringPool.empty());

    std::uint8_t bytes[kEmitterParamsSize];
    WriteEmitterParams(record.params, bytes);
    // Starts as zeros, so the comparison also proves that the bytes not listed below are zero.
    std::vector<std::uint8_t> expected(kEmitterParamsSize, 0);
    StoreField(expected.data(), 24, 2.0f);
    StoreVector(expected.data(), 32, {0, 1, 0});
    StoreVector(expected.data(), 44, {1, 0, 0});
    StoreVector(expected.data(), 56, {0, 0, 1});
    StoreField(expected.data(), 192, 4.0f);
    StoreField(expected.data(), 200, 5u);
    StoreField(expected.data(), 204, 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + kEmitterParamsSize), expected);
}

TEST(EmitterRecordTest, ColourKeysSplitRedGreenBlue)
{
    const ColourChannels c = SplitKeyColour(0x00FF8000);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 128);
    EXPECT_EQ(c.blue, 0);
    // The top byte plays no part in the split: 0xAB does not leak into red.
    EXPECT_EQ(SplitKeyColour(0xAB000001).red, 0);
}

TEST(EmitterRecordTest, StringPoolReservesItsFirstByte)
{
    std::vector<std::uint8_t> pool;
    EXPECT_EQ(PoolString(pool, 0), "");
    // The filler byte takes offset 0, so "a" lands at 1 with its NUL at 2, and the next text
    // starts at 3.
    EXPECT_EQ(AddPoolString(pool, "a"), 1u);
    EXPECT_EQ(pool, (std::vector<std::uint8_t>{0, 'a', 0}));
    EXPECT_EQ(PoolString(pool, 1), "a");
    EXPECT_EQ(AddPoolString(pool, "bc"), 3u);
    EXPECT_EQ(PoolString(pool, 3), "bc");
    // Offset 0 is no text; offsets outside or without a NUL give none.
    EXPECT_EQ(PoolString(pool, 0), "");
    // The pool now holds 6 bytes, 0 to 5, so 6 is the first offset outside it.
    EXPECT_EQ(PoolString(pool, 6), "");
    const std::vector<std::uint8_t> open = {0, 'x', 'y'};
    EXPECT_FALSE(IsPoolOffsetValid(open, 1));
    EXPECT_EQ(PoolString(open, 1), "");
}

TEST(EmitterRecordTest, PropertyLookupByCode)
{
    EmitterRecord record;
    // The lists give code, first key and key count; fields left out take their defaults.
    record.properties = {{kPropColor, 0, 1}, {kPropSpeed, 1, 2}};
    ASSERT_NE(FindProperty(record, kPropSpeed), nullptr);
    EXPECT_EQ(FindProperty(record, kPropSpeed)->firstKey, 1);
    EXPECT_EQ(FindProperty(record, kPropOpacity), nullptr);
}

TEST(EmitterRecordTest, FieldTextStopsAtTheFieldSize)
{
    EmitterParams params;
    // Fills all 16 bytes, leaving no NUL, so the text must end by the field's size.
    std::memset(params.textureName, 'x', sizeof params.textureName);
    EXPECT_EQ(FieldText(params.textureName), std::string(16, 'x'));
    std::strcpy(params.textureDirectory, "fire");
    EXPECT_EQ(FieldText(params.textureDirectory), "fire");
}

TEST(EmitterTablesTest, FlagsNamesAndBlendNumbering)
{
    const auto flags = EmitterFlagTable();
    ASSERT_EQ(flags.size(), 13u);
    std::set<int> ids;
    std::uint32_t bits = 0;
    for (const EmitterFlagInfo& f : flags) {
        ids.insert(f.controlId);
        bits |= f.bit;
    }
    // 0x7FFC has bits 2 to 14 set, thirteen bits for thirteen flags.
    EXPECT_EQ(bits, 0x7FFCu);
    EXPECT_EQ(ids.size(), 13u);
    // The set is sorted, so its ends are the lowest and highest control ids of the table.
    EXPECT_EQ(*ids.begin(), IDC_ROTATE_INTO_EMITTER_DIRECTION);
    EXPECT_EQ(*ids.rbegin(), IDC_RANDOM_TEXTURE_FRAME);
    EXPECT_STREQ(flags[1].text, "Rotate particle into emitter\ndirection");
    EXPECT_EQ(flags[1].controlId, IDC_ROTATE_INTO_EMITTER_DIRECTION);

    EXPECT_EQ(EmitterTypeNames().size(), 2u);
    EXPECT_STREQ(GeneratorNames()[3], "Wave Cycle");
    EXPECT_STREQ(DrawMethodNames()[4], "Perpendicular");
    ASSERT_EQ(BlendNames().size(), 13u);
    // Blend value = position + 1: the default blends 5 and 6.
    EXPECT_STREQ(BlendNames()[5 - 1], "Src alpha");
    EXPECT_STREQ(BlendNames()[6 - 1], "Inv src alpha");
}

TEST(EmitterTablesTest, EveryKindHasItsClassAndPicker)
{
    // `noVariance` lists the exceptions: codes 0 to 43 outside it have a variance. The sets may
    // overlap, as 42 and 43 are both string and constant kinds.
    const std::set<std::uint32_t> colours = {0, 8, 37, 38}, strings = {16, 17, 41, 42, 43},
                                  constants = {23, 26, 27, 28, 29, 42, 43}, noVariance = {23, 26};
    for (std::uint32_t code = 0; code < 44; ++code) {
        SCOPED_TRACE(code);
        const PropertyKindInfo* kind = FindPropertyKind(code);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->name, GetParticlePropertyInfo(code).name);
        EXPECT_EQ(IsColourKind(code), colours.count(code) == 1);
        EXPECT_EQ(IsStateKind(code), code == 11);
        EXPECT_EQ(IsStringKind(code), strings.count(code) == 1);
        EXPECT_EQ(IsConstantKind(code), constants.count(code) == 1);
        EXPECT_EQ(HasVariance(code), noVariance.count(code) == 0);
        const bool picked = kind->pickerFilter != nullptr;
        // Code 42 is a string kind without a file picker; its folder is checked as None below.
        EXPECT_EQ(picked, strings.count(code) == 1 && code != 42);
        EXPECT_EQ(kind->pickerExtension != nullptr, picked);
    }
    EXPECT_EQ(FindPropertyKind(44), nullptr);
    // 44 is the first code past the table; the queries answer false for it instead of failing.
    EXPECT_FALSE(IsStringKind(44) || HasVariance(44));

    struct Picker {
        std::uint32_t code;
        PickerFolder folder;
        const char* filter;
        const char* extension;
    };
    for (const Picker& p : {Picker{16, PickerFolder::Sounds, "3D Sound (*.wav)|*.wav||", ".wav"},
                            Picker{17, PickerFolder::Sounds, "2D Sound (*.wav)|*.wav||", ".wav"},
                            Picker{41, PickerFolder::Particles, "Particle System (*.psf)|*.psf||", ".psf"},
                            Picker{43, PickerFolder::GameModels, "Mesh file (*.msh)|*.msh||", ".msh"}}) {
        const PropertyKindInfo* kind = FindPropertyKind(p.code);
        EXPECT_EQ(kind->pickerFolder, p.folder) << p.code;
        EXPECT_STREQ(kind->pickerFilter, p.filter);
        EXPECT_STREQ(kind->pickerExtension, p.extension);
    }
    EXPECT_EQ(FindPropertyKind(42)->pickerFolder, PickerFolder::None);
    EXPECT_EQ(FindPropertyKind(11)->valueClass, V::State);
}

PropertyKey Key(float time, std::uint32_t value = 0) { return {time, value, 0}; }

// One input for the curve check with the records and key times it should leave, and the result it
// should return.
struct CurveCase {
    const char* what;
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
    std::vector<PropertyRecord> expectedRecords; // code, first, count
    std::vector<float> expectedTimes;
    bool changed;
};

TEST(CurveCheckTest, BadRecordsAreDroppedAndRunsRebuilt)
{
    // In the overlap case the first run takes keys 0 and 1; the second wants 1 and 2, so it is
    // dropped and key 2, now in no run, goes too. In the last case the surviving run moves from
    // first key 1 to 0. Sorting the records by code, as in the first case, does not count as a
    // change.
    const std::vector<CurveCase> cases = {
        {"valid runs out of code order stay", {{6, 2, 1}, {1, 0, 2}}, {Key(0), Key(1), Key(0.5f)},
         {{1, 0, 2}, {6, 2, 1}}, {0, 1, 0.5f}, false},
        {"unknown code", {{44, 0, 1}, {1, 1, 1}}, {Key(0.1f), Key(0.2f)}, {{1, 0, 1}}, {0.2f}, true},
        {"no keys", {{1, 0, 0}, {2, 0, 1}}, {Key(0.1f)}, {{2, 0, 1}}, {0.1f}, true},
        {"run past the keys", {{1, 1, 3}, {2, 0, 1}}, {Key(0.1f), Key(0.2f)}, {{2, 0, 1}}, {0.1f}, true},
        {"overlapping run", {{1, 0, 2}, {2, 1, 2}}, {Key(0.1f), Key(0.2f), Key(0.3f)}, {{1, 0, 2}}, {0.1f, 0.2f},
         true},
        {"duplicate code", {{1, 0, 1}, {1, 1, 1}}, {Key(0.1f), Key(0.2f)}, {{1, 0, 1}}, {0.1f}, true},
        {"keys outside every run", {{1, 1, 1}}, {Key(0.1f), Key(0.2f), Key(0.3f)}, {{1, 0, 1}}, {0.2f}, true},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies, because the check edits its arguments and the table is const.
        std::vector<PropertyRecord> records = c.records;
        std::vector<PropertyKey> keys = c.keys;
        EXPECT_EQ(CheckEmitterCurves(records, keys, {}), c.changed);
        ASSERT_EQ(records.size(), c.expectedRecords.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].code, c.expectedRecords[i].code);
            EXPECT_EQ(records[i].firstKey, c.expectedRecords[i].firstKey);
            EXPECT_EQ(records[i].keyCount, c.expectedRecords[i].keyCount);
        }
        std::vector<float> times;
        for (const PropertyKey& k : keys)
            times.push_back(k.time);
        EXPECT_EQ(times, c.expectedTimes);
    }
}

TEST(CurveCheckTest, KeysBeyondTheLimitsAreDropped)
{
    // Two full runs of 255 keys: the second cannot start inside 256 keys.
    std::vector<PropertyRecord> records = {{1, 0, 255}, {2, 255, 255}};
    // The second run would cover keys 255 to 509. It is dropped whole and not shortened, and its
    // keys go with it.
    std::vector<PropertyKey> keys(510, Key(0.5f));
    EXPECT_TRUE(CheckEmitterCurves(records, keys, {}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(keys.size(), 255u);

    // 255 + 1 keys is the most an emitter holds.
    records = {{1, 0, 255}, {2, 255, 1}};
    // Now the second run holds key 255 alone, the last index a byte can name, and nothing needs
    // repair.
    keys.assign(256, Key(0.5f));
    EXPECT_FALSE(CheckEmitterCurves(records, keys, {}));
    EXPECT_EQ(records.size(), 2u);
}

TEST(CurveCheckTest, StringOffsetsMustNameATerminatedText)
{
    const std::vector<std::uint8_t> pool = {0, 'a', 0, 'b'};
    std::vector<PropertyRecord> records = {{kPropPlay2DSound, 0, 4}, {kPropSpeed, 4, 1}};
    // The last key repeats the value 9 of the third but belongs to a speed record, where it is a
    // plain number and not an offset, so it must survive.
    std::vector<PropertyKey> keys = {Key(0, 1), Key(0.2f, 3), Key(0.4f, 9), Key(0.6f, 0), Key(0, 9)};
    EXPECT_TRUE(CheckEmitterCurves(records, keys, pool));
    EXPECT_EQ(keys[0].value, 1u);
    EXPECT_EQ(keys[1].value, 0u); // "b" has no NUL
    EXPECT_EQ(keys[2].value, 0u); // past the pool
    EXPECT_EQ(keys[3].value, 0u);
    EXPECT_EQ(keys[4].value, 9u); // not a string kind
}

} // namespace
