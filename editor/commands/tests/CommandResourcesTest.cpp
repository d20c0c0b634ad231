/*
 * Checks the program's menu, accelerator, toolbar and string resources against lists written out
 * in the tests. The fixture installs the resource module before each test, since the lookups work
 * on the installed one, and its helpers reduce what they find to plain lists of names or command
 * ids. Order counts for the popups and the toolbar buttons, so moving one fails a test as surely
 * as removing it.
 */
#include "EditorResources.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/VirtualKeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CommandResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { SetResourceModule(&EditorResources()); }

    // Popups are kept in resource order; depth 0 is the menu bar and depth 1 a popup inside one of
    // its menus.
    static std::vector<std::string> Popups(int depth)
    {
        std::vector<std::string> popups;
        for (const MenuItemResource& item : FindMenuResource(IDR_MAINFRAME)->items)
            if ((item.flags & MF_POPUP) && item.depth == depth)
                popups.push_back(item.text);
        return popups;
    }
    static std::vector<UINT> Buttons(UINT toolbar)
    {
        const ToolbarResource* resource = FindToolbarResource(toolbar);
        // A missing toolbar gives an empty list, so the test fails on the comparison instead of
        // dereferencing null.
        return resource ? std::vector<UINT>(resource->buttons.begin(), resource->buttons.end()) : std::vector<UINT>{};
    }
    // The commands bound to a key with exactly these modifiers.
    static std::vector<UINT> Bound(WORD key, BYTE modifiers)
    {
        std::vector<UINT> commands;
        // The mask drops FVIRTKEY and FNOINVERT and keeps the three modifier bits, which must then
        // match exactly. An entry for Ctrl+C has flags 1 | 2 | 8 = 11, masked to 8, which is
        // FCONTROL, so it is not found when asking for plain C.
        for (const AcceleratorResource& entry : FindAcceleratorResource(IDR_MAINFRAME)->entries)
            if (entry.key == key && (entry.flags & (FSHIFT | FCONTROL | FALT)) == modifiers)
                commands.push_back(entry.command);
        return commands;
    }
};

} // namespace

TEST_F(CommandResourcesTest, MenuBarPopupsInOrder)
{
    // The ampersands mark the menu letters and are part of the comparison, so a changed letter
    // fails too.
    EXPECT_EQ(Popups(0), (std::vector<std::string>{"&File", "&Edit", "&View", "&Work mode", "&Object", "&Projections",
                                                   "&Texture", "&3D Preview", "E&mitters", "Sett&ings", "&Help"}));
    EXPECT_EQ(Popups(1),
              (std::vector<std::string>{"Auto clipboard mode", "View", "Emiter's direction", "Particles Help"}));
}

TEST_F(CommandResourcesTest, AcceleratorTableAsListed)
{
    const AcceleratorTableResource* table = FindAcceleratorResource(IDR_MAINFRAME);
    // Stops the test on a missing table, since the lines below go through the pointer.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->entries.size(), 66u);
    // With FVIRTKEY the key is a virtual-key code. For letters that code equals the ASCII capital,
    // which lets the cases below write 'C' for the C key.
    for (const AcceleratorResource& entry : table->entries)
        EXPECT_TRUE((entry.flags & FVIRTKEY) && (entry.flags & FNOINVERT)) << entry.command;
    struct Case {
        WORD key;
        BYTE modifiers;
        std::vector<UINT> commands;
    };
    // C appears with three modifier sets to show that each leads to its own command, and Undo is
    // reached by two keys. An empty list means that the key is unbound.
    const Case cases[] = {
        {'C', 0, {ID_CENTER_SELECTED_OBJECT}},
        {'C', FCONTROL, {ID_EDIT_COPY}},
        {'C', FALT, {ID_STOP_ALL_EMITTERS}},
        {VK_F5, FCONTROL, {ID_REMAP_LEFT}},
        {VK_F6, FCONTROL, {ID_REMAP_RIGHT}},
        {VK_F6, 0, {ID_NEXT_PANE}},
        {VK_F6, FSHIFT, {ID_PREV_PANE}},
        {VK_BACK, FALT, {ID_UNDO}},
        {'Z', FCONTROL, {ID_UNDO}},
        {'1', FCONTROL | FSHIFT, {ID_SHOW_ALL_PROJECTIONS}},
        {'I', FCONTROL, {ID_CHANGE_WIREFRAME_COLOR}},
        {'P', FCONTROL, {ID_FILE_PRINT}},
        // On top on the numeric keypad's 0; Ctrl+Space unbound
        {VK_NUMPAD0, 0, {ID_ON_TOP}},
        {VK_SPACE, FCONTROL, {}},
        {'S', FALT, {ID_SAVE_PARTICLE_SYSTEM}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bound(c.key, c.modifiers), c.commands) << c.key << " " << int(c.modifiers);
}

TEST_F(CommandResourcesTest, ToolbarButtonsInOrder)
{
    // A 0 stands for a separator, so the grouping of the buttons is checked along with their
    // order.
    EXPECT_EQ(Buttons(IDR_MAINFRAME),
              (std::vector<UINT>{ID_FILE_NEW, 0, ID_FILE_OPEN, 0, ID_FILE_SAVE, ID_SAVE_TEXTURES, ID_SAVE_MATERIALS,
                                 ID_SAVE_PARTICLE_SYSTEM, 0, ID_MANAGE_MATERIALS, 0, ID_WORK_MODE_MESHES,
                                 ID_WORK_MODE_PARTICLES, ID_WORK_MODE_ANIMATIONS}));
    EXPECT_EQ(Buttons(IDR_MESHBAR),
              (std::vector<UINT>{ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_0_5, 0,
                                 ID_SELECT_BY_ID, ID_LOCK_UV, ID_LOCK_PROJECTION_POSITION, 0,
                                 ID_SELECT, ID_MOVE, ID_ROTATE_SELECTION, ID_SCALE_SELECTION, 0,
                                 ID_UNDO, ID_REDO, 0,
                                 ID_FLIP_VERTICALLY, ID_FLIP_HORIZONTALLY, ID_ROTATE_90, 0,
                                 ID_BREAK_SELECTED_VERTICES, ID_WELD_SELECTED_VERTICES,
                                 ID_CREATE_PROJECTION_FROM_SELECTION, ID_JOIN_SELECTED_PROJECTIONS, 0,
                                 ID_RESET_TEXTURE_POSITION, ID_RESET_PROJECTION_POSITION, 0,
                                 ID_SELECT_CONNECTED, ID_ALIGN_UV_TO_PIXEL, ID_HIDE_PROJECTIONS_OF_HIDDEN,
                                 ID_TOGGLE_TEXTURE, ID_TILES, 0,
                                 ID_FACES_IN_PROJECTION_ONLY, ID_FACES_IN_VISIBLE_OBJECTS_ONLY, ID_CYLINDER_MAPPING}));
    EXPECT_EQ(FindToolbarResource(IDR_MAINFRAME)->buttonWidth, 21);
    EXPECT_EQ(FindToolbarResource(IDR_MESHBAR)->buttonHeight, 21);
}

TEST_F(CommandResourcesTest, PromptsAndTooltipsExactly)
{
    struct Case {
        UINT id;
        const char* text;
    };
    // The part before the line break is the status bar prompt and the part after it the tooltip.
    // IDR_MAINFRAME instead holds the seven fields of an MFC document template string, some of
    // them empty. Spelling and trailing blanks must match to the letter.
    const Case cases[] = {
        {AFX_IDS_APP_TITLE, "Dravolinth2000"},
        {IDR_MAINFRAME, "Dravolinth2000\n\nPelmar\n\n\nDravolinth2000.Document\nPelmar Document"},
        {ID_FILE_OPEN, "Open an existing mesh\nOpen (Ctrl+O)"},
        {ID_OPEN_ANIMATION, "Open an existing animationt\nOpen"},
        {ID_SAVE_MATERIALS, "Save changed materials (Ctrl+X)\nSave Materials (Ctrl+X)"},
        {ID_REMAP_TOP, "Remap selected projection(s) "},
        {ID_EMITTERS_WORK_MODE, "Emitters work mode\nEmittters"},
        {ID_HIDE_PROJECTIONS_OF_HIDDEN, "Hide projections of hiden object (projection can be hidden by clicking "
                                        "top-right corner inn projection window)\nHide projections of hiden object"},
        {ID_COLORS_OBJECT, "Higlight selected object "},
        {ID_SELECT, "Select Region (Ctrl - append, Shift - remove)\nSelect (W)"},
    };
    for (const Case& c : cases) {
        const char* text = FindStringResource(c.id);
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // Unselect All has no prompt
    const char* none = FindStringResource(ID_UNSELECT_ALL_PROJECTIONS);
    // Either a missing string or an empty one will do.
    EXPECT_TRUE(none == nullptr || *none == '\0');
}
