/*
 * Checks how reverb zones are found by room name, by position and by object id. Zones go into one
 * global table and are referred to by their index in it, which the tests use to tell which zone a
 * lookup chose.
 */
#include "effects/sound/ReverbZones.h"

#include <gtest/gtest.h>

namespace {

class ReverbZoneTest : public ::testing::Test {
protected:
    // The table outlives a test, so without this the indices of the next one would not begin at 0.
    void TearDown() override { ClearReverbZones(); }

    int AddBox(const Vector3& centre, float size, bool enabled = true)
    {
        AddReverbZone("ROOM", 0.2f, 0.8f, -1, centre, kReverbZoneBox, {size, 1.0f, 1.0f});
        // A new zone is appended, so its index is the count less one.
        const int zone = GetReverbZoneCount() - 1;
        EnableReverbZone(zone, enabled);
        return zone;
    }
};

TEST(RoomIdTest, NamesAreFoundWithoutRegardToCase)
{
    struct Case {
        const char* name;
        int room;
    };
    // The whole name has to match: "CAVES" is not taken for "CAVE", and empty and null names give
    // -1.
    for (const Case c : {Case{"GENERIC", 0}, Case{"cave", 8}, Case{"CAVE", 8}, Case{"CaVe", 8}, Case{"CAVES", -1},
             Case{"PSYCHOTIC", 25}, Case{"SewerPipe", 21}, Case{"", -1}, Case{nullptr, -1}})
        EXPECT_EQ(RoomIdFromName(c.name), c.room) << (c.name ? c.name : "null");
}

TEST_F(ReverbZoneTest, ABoxSpansItsFirstSizeComponentOnEveryAxis)
{
    AddReverbZone("CAVES", 0.5f, 0.5f, 4000, {0, 0, 0}, kReverbZoneBox, {10, 2, 2});
    const ReverbZone* zone = GetReverbZone(0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->params.room, -1);
    EXPECT_EQ(zone->params.cutOff, 4000);
    // The size is a half extent: 10 reaches from -10 to 10, and the 2s for the other axes have no
    // effect.
    EXPECT_TRUE(Vec3Equal(zone->boxMinimum, {-10, -10, -10}));
    EXPECT_TRUE(Vec3Equal(zone->boxMaximum, {10, 10, 10}));
    EXPECT_FALSE(zone->enabled);
    EXPECT_FLOAT_EQ(zone->DistanceIfInside({10, 0, 0}), 10.0f); // on a face
    EXPECT_FLOAT_EQ(zone->DistanceIfInside({3, 4, 0}), 5.0f);
    EXPECT_EQ(zone->DistanceIfInside({10.01f, 0, 0}), -1.0f);
    EXPECT_EQ(zone->DistanceIfInside({0, 0, -10.5f}), -1.0f);
}

TEST_F(ReverbZoneTest, FindAtTakesTheNearestCentreOfTheEnabledZones)
{
    const int far = AddBox({0, 0, 0}, 20);
    const int disabled = AddBox({5, 0, 0}, 20, false);
    const int near = AddBox({8, 0, 0}, 5);
    AddBox({8, 0, 0}, 6); // the same distance: the earlier zone stays
    // Distances to the centres are 7 for far, 2 for the disabled zone and 1 for near, which also
    // wins its tie.
    EXPECT_EQ(FindReverbZoneAt({7, 0, 0}), near);
    // The smaller boxes begin at x = 3 and x = 2, so only far holds this point.
    EXPECT_EQ(FindReverbZoneAt({-5, 0, 0}), far);
    EXPECT_EQ(FindReverbZoneAt({100, 0, 0}), -1);
    EnableReverbZone(disabled, true);
    EXPECT_EQ(FindReverbZoneAt({5, 0, 0}), disabled);
    EXPECT_TRUE(IsReverbZoneEnabled(disabled));
    EXPECT_FALSE(IsReverbZoneEnabled(99));
}

TEST_F(ReverbZoneTest, ObjectZonesShareBucketsAndRemapOnlyTheirOwnId)
{
    const int a = AddObjectReverbZone("CAVE", 0.5f, 0.5f, -1, 70);
    const int b = AddObjectReverbZone("ARENA", 0.5f, 0.5f, -1, 6); // 70 AND 63 = 6
    EXPECT_EQ(FindReverbZoneForObject(70), a);
    EXPECT_EQ(FindReverbZoneForObject(6), b);
    const int c = AddObjectReverbZone("HANGAR", 0.5f, 0.5f, -1, 70);
    // The newer zone takes over id 70, while id 6 in the same bucket keeps its own.
    EXPECT_EQ(FindReverbZoneForObject(70), c);
    EXPECT_EQ(FindReverbZoneForObject(6), b);
    EXPECT_EQ(GetReverbZone(c)->shape, kReverbZoneObject);
    EXPECT_EQ(GetReverbZone(c)->DistanceIfInside({0, 0, 0}), -1.0f);

    // 134 AND 63 is 6 as well, so the id itself must be compared; sharing a bucket is not a match.
    EXPECT_EQ(FindReverbZoneForObject(134), -1);
    SetDefaultReverbZone(b);
    EXPECT_EQ(FindReverbZoneForObject(134), b);
    EXPECT_EQ(FindReverbZoneForObject(-1), b);
}

TEST_F(ReverbZoneTest, MissingZonesHaveNoParametersAndClearingForgetsEverything)
{
    AddObjectReverbZone("CAVE", 0.5f, 0.25f, 3000, 4);
    ASSERT_NE(GetReverbZoneParams(0), nullptr);
    EXPECT_EQ(GetReverbZoneParams(0)->room, 8);
    EXPECT_EQ(GetReverbZoneParams(0)->dryLevel, 0.25f);
    EXPECT_EQ(GetReverbZoneParams(-1), nullptr);
    EXPECT_EQ(GetReverbZoneParams(1), nullptr);
    EnableReverbZone(-1, true); // nothing to enable

    // Zone 0 is made the default so that the -1 below proves both the object mapping and the
    // default were dropped.
    SetDefaultReverbZone(0);
    ClearReverbZones();
    EXPECT_EQ(GetReverbZoneCount(), 0);
    EXPECT_EQ(FindReverbZoneForObject(4), -1);
}

TEST_F(ReverbZoneTest, TheOldEntryPointsOnlySetTheFirstZonesFlag)
{
    AddBox({0, 0, 0}, 1, false);
    AddBox({0, 0, 0}, 1, false);
    // The room name passed here is ignored: the zone keeps room 2, from the "ROOM" that AddBox
    // gave it.
    EXPECT_EQ(SetReverbZone("CAVE", 1, 1, 1, 0, 0, 0, 0, true), 0);
    EXPECT_TRUE(IsReverbZoneEnabled(0));
    EXPECT_FALSE(IsReverbZoneEnabled(1));
    EXPECT_EQ(SetObjectReverbZone(5, 1, false), 0);
    EXPECT_FALSE(IsReverbZoneEnabled(0));
    EXPECT_EQ(GetReverbZone(0)->params.room, 2);
}

} // namespace
