/*
 * Runs the projection and colour commands on a mesh opened by the UV window fixture. The tests
 * take a flat snapshot of the flags of the table's projections, run a command, and compare; undo
 * has to give the same snapshot back, and a pure colour change must not alter it.
 */
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/tests/gui/UvWindowFixture.h"
#include "editor/view3d/View3DWindow.h"

#include <vector>

namespace {

// The view's commands over the opened sample mesh (records 0 "  stone",
// 1 box, 2 lid, 3 "  wood", 4 rock).
class ViewCommandsOnAMeshTest : public UvWindowTest {
protected:
    void SetUp() override
    {
        UvWindowTest::SetUp();
        OpenSample();
    }
    void TearDown() override
    {
        // The highlight test leaves its colour mode in the global window, where a later test would
        // find it.
        g_3dViewWindow.colourMode = kColourModeOff;
        UvWindowTest::TearDown();
    }
    bool Run(UINT id) { return commands.OnCmdMsg(id, CommandPass::Execute, nullptr); }
    static std::vector<std::uint16_t> ProjectionFlags()
    {
        std::vector<std::uint16_t> flags;
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            const SceneObject& record = SceneObjectTable.records[i];
            // A record without a projection array is passed over whatever its count says. The
            // result follows table order but does not say where one record ends.
            for (int p = 0; record.projections && p < record.projectionCount; ++p)
                flags.push_back(record.projections[p].flags);
        }
        return flags;
    }

    CDravolinth2000View commands;
};

} // namespace

TEST_F(ViewCommandsOnAMeshTest, UndoAfterRemovingSelectedProjectionsGivesTheMappedFlagsBack)
{
    SceneObject& box = SceneObjectTable.records[1];
    ASSERT_EQ(box.projectionCount, 2);
    // Selected before the snapshot is taken, so undo has to restore the mapped bit and keep this
    // one.
    box.projections[1].flags |= kProjectionSelected;
    const std::vector<std::uint16_t> before = ProjectionFlags();
    // If the bit were clear already, the check after the removal would prove nothing.
    ASSERT_TRUE(box.projections[1].flags & kProjectionMapped);
    Run(ID_REMOVE_SELECTED_PROJECTIONS);
    EXPECT_FALSE(box.projections[1].flags & kProjectionMapped);
    EXPECT_TRUE(box.projections[0].flags & kProjectionMapped) << "not selected";
    Run(ID_UNDO);
    EXPECT_EQ(ProjectionFlags(), before);
}

TEST_F(ViewCommandsOnAMeshTest, OnlyObjectHighlightCentresAndSoSelectsTheCurrentObjectsProjections)
{
    g_objectWindow.currentRow = 4; // rock
    const std::vector<std::uint16_t> before = ProjectionFlags();
    // These modes only recolour, so one snapshot serves for all four; the object mode below is the
    // one that also changes the selection.
    for (UINT id : {ID_COLORS_PROJECTIONS, ID_COLORS_FACE_ID, ID_COLORS_BONES, ID_COLORS_OFF}) {
        Run(id);
        EXPECT_EQ(ProjectionFlags(), before) << id;
    }
    Run(ID_COLORS_OBJECT);
    const SceneObject& rock = SceneObjectTable.records[4];
    for (int p = 0; p < rock.projectionCount; ++p)
        EXPECT_TRUE(rock.projections[p].flags & kProjectionSelected) << p;
    EXPECT_FALSE(SceneObjectTable.records[1].projections[0].flags & kProjectionSelected) << "box is not current";
}
