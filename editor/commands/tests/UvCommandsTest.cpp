/*
 * Runs the projection, vector detection and undo commands against a small global object table and
 * reads the result back from the globals. SetUp ties the table's records to a static projection
 * array, and Flags turns that array's bits into text, so one string compares all six projections.
 * Since the commands find their data through globals, the fixture and the undo test reset what
 * they changed.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Three object rows of two projections each: record 0 current, record 1
// multi-selected, record 2 neither. Every projection starts selected and
// hidden on record 2, neither elsewhere.
class UvCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocateSceneObjectTable(3);
        SceneObjectTable.count = 3;
        for (int i = 0; i < 3; ++i) {
            SceneObject& record = SceneObjectTable.records[i];
            record.flags = kSceneObjectRow | (i == 1 ? kSceneMultiSelected : 0);
            record.projections = projections[i];
            record.projectionCount = 2;
            // A plain assignment, not an OR, so bits left in the static array by an earlier case
            // or test are gone.
            for (ProjectionRecord& p : projections[i])
                p.flags = i == 2 ? kProjectionSelected | kProjectionHidden : 0;
        }
        g_objectWindow.currentRow = 0;
    }
    void TearDown() override
    {
        FreeSceneObjectTable();
        g_objectWindow.currentRow = 1;
        // The vector test's choice would otherwise name a record of a table that has been freed.
        g_projectionWindow.chosenTriangle = g_projectionWindow.chosenRecord = -1;
        g_projectionWindow.vectorsDetected = 0;
    }
    // "s" and "h" per projection, "." for neither, records apart by blanks.
    static std::string Flags()
    {
        std::string text;
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            for (const ProjectionRecord& p : projections[i]) {
                // Record 2 as set up reads "sh,sh, " and record 0 ".,., ": a comma closes each
                // projection, a blank each record.
                text += (p.flags & kProjectionSelected) ? "s" : "";
                text += (p.flags & kProjectionHidden) ? "h" : "";
                text += (p.flags & (kProjectionSelected | kProjectionHidden)) ? "" : ".";
                text += ",";
            }
            text += " ";
        }
        return text;
    }

    CDravolinth2000View view;
    static inline ProjectionRecord projections[3][2];
};

TEST_F(UvCommandsTest, ProjectionSelectionAndVisibilityCommands)
{
    // Selecting takes in the current and the multi-selected record and unselects record 2. Hiding
    // all and hiding in selected give the same text because record 2 starts hidden; only the two
    // show rows tell "all" from "in selected".
    const struct {
        UINT id;
        const char* after;
    } cases[] = {
        {ID_SELECT_ALL_PROJECTIONS, "s,s, .,., h,h, "},
        {ID_UNSELECT_ALL_PROJECTIONS, ".,., .,., h,h, "},
        {ID_SHOW_ALL_PROJECTIONS, ".,., .,., s,s, "},
        {ID_HIDE_ALL_PROJECTIONS, "h,h, h,h, sh,sh, "},
        {ID_SHOW_ALL_IN_SELECTED, ".,., .,., sh,sh, "},
        {ID_HIDE_ALL_IN_SELECTED, "h,h, h,h, sh,sh, "},
    };
    for (const auto& c : cases) {
        // Each row is the effect of one command on the starting flags, not a step in a sequence.
        SetUp();
        EXPECT_TRUE(view.OnCmdMsg(c.id, CommandPass::Execute, nullptr)) << c.id;
        EXPECT_EQ(Flags(), c.after) << c.id;
    }
}

TEST_F(UvCommandsTest, DetectVectorsKeepsTheChosenTrianglesVectors)
{
    // a triangle in the plane y = 0 whose normal by corner order is +y
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Corner 1 lies along +x and corner 2 along +z. x cross z is -y, so the +y normal is the edge
    // to corner 2 crossed with the edge to corner 1.
    std::uint16_t corners[3] = {0, 1, 2};
    SceneObject& record = SceneObjectTable.records[2];
    record.positions = positions;
    record.triangles = corners;
    record.vertexCount = 3;
    record.faceCount = 1;

    g_projectionWindow.chosenRecord = 2;
    g_projectionWindow.chosenTriangle = 1; // stale: the record has one triangle
    // The command counts as handled even when it finds no triangle; only vectorsDetected tells
    // whether there is a result.
    EXPECT_TRUE(view.OnCmdMsg(ID_DETECT_VECTORS, CommandPass::Execute, nullptr));
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 0);

    g_projectionWindow.chosenTriangle = 0;
    EXPECT_TRUE(view.OnCmdMsg(ID_DETECT_VECTORS, CommandPass::Execute, nullptr));
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 1);
    EXPECT_FLOAT_EQ(g_projectionWindow.detectedNormal.y, 1.0f);
    EXPECT_FLOAT_EQ(g_projectionWindow.detectedUp.x, 1.0f);
}

TEST_F(UvCommandsTest, UndoAndRedoStepTheUndoCounter)
{
    // Counter and top both at 3 leave nothing to redo, so the last redo below stays at 3.
    g_editorCore.undoCounter = g_editorCore.undoTop = 3;
    const struct {
        UINT id;
        int counter;
    } steps[] = {{ID_UNDO, 2}, {ID_UNDO, 1}, {ID_REDO, 2}, {ID_REDO, 3}, {ID_REDO, 3}};
    for (const auto& step : steps) {
        EXPECT_TRUE(view.OnCmdMsg(step.id, CommandPass::Execute, nullptr));
        EXPECT_EQ(g_editorCore.undoCounter, step.counter) << step.id;
    }
    g_editorCore.undoCounter = g_editorCore.undoTop = -1;
}

} // namespace
