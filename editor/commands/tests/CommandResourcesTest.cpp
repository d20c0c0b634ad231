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

constexpr UINT kMainFrame = 128;

class CommandResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { SetResourceModule(&EditorResources()); }

    static std::vector<std::string> Popups(int depth)
    {
        std::vector<std::string> popups;
        for (const MenuItemResource& item : FindMenuResource(kMainFrame)->items)
            if ((item.flags & MF_POPUP) && item.depth == depth)
                popups.push_back(item.text);
        return popups;
    }
    static std::vector<UINT> Buttons(UINT toolbar)
    {
        const ToolbarResource* resource = FindToolbarResource(toolbar);
        return resource ? std::vector<UINT>(resource->buttons.begin(), resource->buttons.end()) : std::vector<UINT>{};
    }
    // The commands bound to a key with exactly these modifiers.
    static std::vector<UINT> Bound(WORD key, BYTE modifiers)
    {
        std::vector<UINT> commands;
        for (const AcceleratorResource& entry : FindAcceleratorResource(kMainFrame)->entries)
            if (entry.key == key && (entry.flags & (FSHIFT | FCONTROL | FALT)) == modifiers)
                commands.push_back(entry.command);
        return commands;
    }
};

} // namespace

TEST_F(CommandResourcesTest, MenuBarPopupsInOrder)
{
    EXPECT_EQ(Popups(0), (std::vector<std::string>{"&File", "&Edit", "&View", "&Work mode", "&Object", "&Projections",
                                                   "&Texture", "&3D Preview", "E&mitters", "Sett&ings", "&Help"}));
    EXPECT_EQ(Popups(1),
              (std::vector<std::string>{"Auto clipboard mode", "View", "Emiter's direction", "Particles Help"}));
}

TEST_F(CommandResourcesTest, AcceleratorTableAsListed)
{
    const AcceleratorTableResource* table = FindAcceleratorResource(kMainFrame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->entries.size(), 66u);
    for (const AcceleratorResource& entry : table->entries)
        EXPECT_TRUE((entry.flags & FVIRTKEY) && (entry.flags & FNOINVERT)) << entry.command;
    struct Case {
        WORD key;
        BYTE modifiers;
        std::vector<UINT> commands;
    };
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
    EXPECT_EQ(Buttons(128), (std::vector<UINT>{57600, 0, 57601, 0, 57603, 32826, 32857, 32853, 0, 32831, 0, 32848,
                                               32850, 32904}));
    EXPECT_EQ(Buttons(145), (std::vector<UINT>{32776, 32778, 32777, 32780, 0,     32830, 32888, 32889, 0,
                                               32847, 32773, 32788, 32790, 0,     32787, 32838, 0,     32791,
                                               32792, 32793, 0,     32885, 32886, 32905, 32911, 0,     32786,
                                               32915, 0,     32785, 32795, 32819, 32851, 32844, 0,     32912,
                                               32913, 32921}));
    EXPECT_EQ(FindToolbarResource(128)->buttonWidth, 21);
    EXPECT_EQ(FindToolbarResource(145)->buttonHeight, 21);
}

TEST_F(CommandResourcesTest, PromptsAndTooltipsExactly)
{
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {57344, "Dravolinth2000"},
        {128, "Dravolinth2000\n\nPelmar\n\n\nDravolinth2000.Document\nPelmar Document"},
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
    EXPECT_TRUE(none == nullptr || *none == '\0');
}
