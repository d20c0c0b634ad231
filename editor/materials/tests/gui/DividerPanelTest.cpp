/*
 * Exercises DividerPanel, which groups a dialog's controls into sections under divider buttons and
 * opens or closes them. Tests create a dialog, either from the editor's material template or from
 * a few buttons built in memory, then call Layout and compare control positions and visibility
 * before and after ToggleSection. The dialog has to exist before Layout, and a stored mask of
 * closed sections has to be in the registry by then to take effect. Positions are read from the Qt
 * widgets behind the controls.
 */
#include "editor/materials/DividerPanel.h"
#include "editor/resources/Resource.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/QtTestApplication.h"
#include "testing/TempRegistry.h"

#include "EditorResources.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\Brakmoor\\Dravolinth2000\\PanelTest";

// Gives nullopt when the value can't be read as four bytes, the size of a DWORD, so a missing
// value is distinct from a stored 0.
std::optional<DWORD> ClosedValue()
{
    RegistryKey key;
    DWORD value = 0;
    if (!key.Create(HKEY_CURRENT_USER, kKey) || key.QueryValue("divider closed", &value, sizeof value) != 4)
        return std::nullopt;
    return value;
}

// The ASSERT leaves only this helper, not the calling test.
void SetClosedValue(DWORD value)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
    key.SetDword("divider closed", &value);
}

// Every control's top-left corner in the dialog's client area, by id.
std::map<int, QPoint> Places(CDialog& dialog, const std::vector<int>& ids)
{
    std::map<int, QPoint> places;
    for (int id : ids)
        places[id] = dialog.GetDlgItem(id)->GetWidget()->pos();
    return places;
}

// Position and size are in dialog units; only the top varies, so a control's place relative to the
// dividers is decided by y alone. In the tests below, buttons with a text like "--- A ---" become
// dividers and plain texts do not.
ControlResource Button(const char* text, int id, int y)
{
    return {ControlClass::Button, text, id, 0, y, 100, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0};
}

class DividerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is created.
        TestApplication();
        SetResourceModule(&EditorResources());
    }
    void TearDown() override
    {
        // The window goes first, while the resources it was created from are still set.
        dialog.DestroyWindow();
        SetResourceModule(nullptr);
    }
    // A dialog made from `controls` (dialog units), with or without a sizing border.
    void Make(std::vector<ControlResource> controls, bool sizing = true)
    {
        controls_ = std::move(controls);
        resource_ = {900, 0, 0, 160, 300, WS_POPUP | WS_CAPTION | (sizing ? WS_THICKFRAME : 0u), 0, "Panel",
                     "MS Sans Serif", 8, controls_};
        // The span does not own the resource, so the resource and its controls are kept as members
        // that outlive the dialog window rather than as locals of this function.
        module_.dialogs = std::span<const DialogResource>(&resource_, 1);
        SetResourceModule(&module_);
        ASSERT_TRUE(dialog.Create(900));
    }

    // Declared before the dialog and therefore destroyed after it.
    TempRegistry registry;
    CDialog dialog;
    std::vector<ControlResource> controls_;
    DialogResource resource_{};
    ResourceModule module_{};
};

// Ids of the material window's template below its first divider.
const std::vector<int> kMaterialIds = {IDC_MATERIAL_FRAME_1, IDC_SELF_ILLUMINATION_LABEL, IDC_SELF_ILLUMINATION_COLOR,
                                       IDC_SELF_ILLUMINATION_FRAME, IDC_AMBIENT_INTENSITY_LABEL, IDC_AMBIENT_INTENSITY,
                                       IDC_AMBIENT_INTENSITY_SPIN, IDC_MATERIAL_DIVIDER_2, IDC_MATERIAL_FRAME_2,
                                       IDC_DIFFUSE_MAP_LABEL, IDC_DIFFUSE_MAP, IDC_BROWSE_DIFFUSE_MAP,
                                       IDC_MATERIAL_DIVIDER_3, IDC_MATERIAL_FRAME_3, IDC_PROCEDURAL_SHADER,
                                       IDC_NO_MIPMAPS, IDC_MATERIAL_DIVIDER_END, IDC_REVERT_MATERIAL};

} // namespace

TEST_F(DividerPanelTest, TheMaterialTemplateGivesFourSectionsAndTheClosingOne)
{
    ASSERT_TRUE(dialog.Create(IDD_MATERIALWINDOW));
    {
        // The inner block ends the panel's life before the stored value is read at the end of the
        // test.
        DividerPanel panel;
        panel.Layout(&dialog, kKey);
        ASSERT_EQ(panel.SectionCount(), 5);
        // The last entry belongs to the closing section, which has no divider: its top is 32767,
        // its id 0, and it is never open. For the first three sections the height is 15 less than
        // the distance to the next divider, for example 219 - 20 - 15 = 184.
        const int tops[] = {20, 219, 406, 553, 32767};
        const int dividers[] = {IDC_MATERIAL_DIVIDER_1, IDC_MATERIAL_DIVIDER_2, IDC_MATERIAL_DIVIDER_3,
                                IDC_MATERIAL_DIVIDER_END, 0};
        const int heights[] = {184, 172, 132};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(panel.Section(i).top, tops[i]) << i;
            EXPECT_EQ(panel.Section(i).dividerId, dividers[i]) << i;
            EXPECT_EQ(panel.Section(i).open, i < 4 ? 1 : 0) << i;
            if (i < 3) {
                EXPECT_EQ(panel.Section(i).height, heights[i]) << i;
            }
        }
        EXPECT_TRUE(panel.Section(4).controlIds.empty());
        EXPECT_EQ(panel.Section(0).controlIds.front(), IDC_MATERIAL_DIVIDER_1);
        EXPECT_EQ(panel.Section(3).controlIds, (std::vector<int>{IDC_MATERIAL_DIVIDER_END, IDC_REVERT_MATERIAL}));
        EXPECT_EQ(panel.FindSection(IDC_MATERIAL_DIVIDER_3), 2);
        // An unknown id also gives 0, the index of the first section, so the result alone does not
        // tell the two apart.
        EXPECT_EQ(panel.FindSection(4242), 0);
        // the buttons above the first divider belong to no section
        for (int i = 0; i < 5; ++i)
            for (int id : panel.Section(i).controlIds)
                EXPECT_TRUE(id != IDC_MATERIAL_IN_NOTEPAD && id != IDC_RELOAD_MATERIAL);

        RECT client;
        dialog.GetClientRect(&client);
        const int content = panel.ContentHeight();
        // With all sections open, the content fills the client area exactly.
        EXPECT_EQ(content, client.bottom);
        const auto before = Places(dialog, kMaterialIds);

        panel.ToggleSection(IDC_MATERIAL_DIVIDER_1);
        EXPECT_EQ(panel.ContentHeight(), content - 184);
        const auto closed = Places(dialog, kMaterialIds);
        for (int id : kMaterialIds) {
            const bool inFirst = id == IDC_MATERIAL_FRAME_1 || id == IDC_SELF_ILLUMINATION_LABEL
                || id == IDC_SELF_ILLUMINATION_COLOR || id == IDC_SELF_ILLUMINATION_FRAME
                || id == IDC_AMBIENT_INTENSITY_LABEL || id == IDC_AMBIENT_INTENSITY || id == IDC_AMBIENT_INTENSITY_SPIN;
            // Controls of the closed section are hidden but keep their positions, while those
            // below move up by its height, 184. Reopening can then restore the layout exactly, as
            // checked further down.
            EXPECT_EQ(closed.at(id), before.at(id) - QPoint(0, inFirst ? 0 : 184)) << id;
            if (inFirst) {
                EXPECT_TRUE(dialog.GetDlgItem(id)->GetWidget()->isHidden()) << id;
            }
        }
        EXPECT_FALSE(dialog.GetDlgItem(IDC_MATERIAL_DIVIDER_1)->GetWidget()->isHidden()) << "the divider stays";
        // Bit i stands for section i, so closing the first section gives 1.
        EXPECT_EQ(panel.ClosedMask(), 1u);

        panel.ToggleSection(IDC_MATERIAL_DIVIDER_1);
        EXPECT_EQ(Places(dialog, kMaterialIds), before);
        EXPECT_EQ(panel.ContentHeight(), content);
        EXPECT_FALSE(dialog.GetDlgItem(IDC_AMBIENT_INTENSITY)->GetWidget()->isHidden());

        // Leaves only the second section closed, which is bit 1 and hence the stored value 2.
        panel.ToggleSection(IDC_MATERIAL_DIVIDER_2);
    }
    EXPECT_EQ(ClosedValue(), 2u) << "only section 1 closed";
}

// The mask has to be written before Layout, which applies it. Sections 0 and 2 start closed, so
// the revert button ends up 184 + 132 = 316 pixels higher than in the template.
TEST_F(DividerPanelTest, TheStoredMaskClosesItsSectionsAtTheLayout)
{
    // The stored value is 29, bits 0, 2, 3 and 4. With five sections, count - 3 is 2, so bits 0 to
    // 2 survive and the mask becomes 5.
    SetClosedValue(5 | 8 | 16); // bits past count - 3 are neither restored nor kept
    ASSERT_TRUE(dialog.Create(IDD_MATERIALWINDOW));
    DividerPanel panel;
    panel.Layout(&dialog, kKey);
    EXPECT_EQ(panel.Section(0).open, 0);
    EXPECT_EQ(panel.Section(1).open, 1);
    EXPECT_EQ(panel.Section(2).open, 0);
    EXPECT_EQ(panel.Section(3).open, 1);
    EXPECT_EQ(panel.ClosedMask(), 5u);
    EXPECT_TRUE(dialog.GetDlgItem(IDC_PROCEDURAL_SHADER)->GetWidget()->isHidden());
    // the revert button moved up by both closed sections
    EXPECT_EQ(dialog.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget()->y(), DialogUnitsToPixelsY(347) - 184 - 132);
}

TEST_F(DividerPanelTest, AControlAtADividersTopBelongsToNoSection)
{
    // Control 12 shares its top, 40, with divider 13. It is neither hidden with the section above
    // nor moved with the one below.
    Make({Button("--- A ---", 10, 10), Button("inside", 11, 20), Button("at the top", 12, 40),
          Button("--- B ---", 13, 40), Button("below", 14, 60)});
    DividerPanel panel;
    panel.Layout(&dialog, kKey);
    // Two dividers plus the closing section.
    ASSERT_EQ(panel.SectionCount(), 3);
    const auto before = Places(dialog, {11, 12, 14});
    panel.ToggleSection(10);
    const auto after = Places(dialog, {11, 12, 14});
    EXPECT_EQ(after.at(12), before.at(12));
    EXPECT_EQ(after.at(14), before.at(14) - QPoint(0, panel.Section(0).height));
    EXPECT_TRUE(dialog.GetDlgItem(11)->GetWidget()->isHidden());
}

TEST_F(DividerPanelTest, BordersFollowTheSizingFrame)
{
    for (bool sizing : {true, false}) {
        Make({Button("--- A ---", 10, 10)}, sizing);
        DividerPanel panel;
        panel.Layout(&dialog, kKey);
        // The sizing frame makes the border one pixel wider, and the reported caption height grows
        // by the same pixel.
        EXPECT_EQ(panel.BorderWidth(), sizing ? 4 : 3);
        EXPECT_EQ(panel.CaptionHeight(), sizing ? 20 : 19);
        // Frees the fixture's single dialog for the next Make.
        dialog.DestroyWindow();
    }
}

TEST_F(DividerPanelTest, WithoutDividersOnlyTheClosingSectionExists)
{
    Make({Button("plain", 10, 10), Button("other", 11, 30)});
    DividerPanel panel;
    panel.Layout(&dialog, kKey);
    ASSERT_EQ(panel.SectionCount(), 1);
    EXPECT_EQ(panel.Section(0).dividerId, 0);
    const auto before = Places(dialog, {10, 11});
    // Neither an ordinary control's id nor 0, the closing section's own divider id, may hide or
    // move anything.
    panel.ToggleSection(10);
    panel.ToggleSection(0);
    EXPECT_EQ(Places(dialog, {10, 11}), before);
    EXPECT_FALSE(dialog.GetDlgItem(11)->GetWidget()->isHidden());
}

TEST_F(DividerPanelTest, PastNineDividersEachLaterOneTakesTheTenthSlot)
{
    // eleven dividers, ids in the opposite order of their places
    std::vector<ControlResource> controls;
    // Runs from id 100 at y 10 down to id 90 at y 210, so order by id and order by place can be
    // told apart.
    for (int i = 0; i < 11; ++i)
        controls.push_back(Button("--- D ---", 100 - i, 10 + 20 * i));
    Make(controls);
    DividerPanel panel;
    panel.Layout(&dialog, kKey);
    ASSERT_EQ(panel.SectionCount(), 10);
    // ids 90 to 98 fill nine slots, then 99 and 100 share the tenth:
    // 100 stays, and the closing section takes the tenth slot
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(panel.Section(i).dividerId);
    // Sections are listed by their top, not by id: 98 at y 50 comes first and 90 at y 210 is the
    // last divider. The two topmost dividers, 100 and 99, have no section.
    EXPECT_EQ(ids, (std::vector<int>{98, 97, 96, 95, 94, 93, 92, 91, 90, 0}));
}

// The window manager's frame (none here) is not the fixed border and caption
// the panel reports: controls move in the client area all the same.
TEST_F(DividerPanelTest, ControlsMoveInTheClientAreaWhateverTheFrame)
{
    Make({Button("--- A ---", 10, 10), Button("inside", 11, 20), Button("--- B ---", 12, 40),
          Button("below", 13, 60)});
    DividerPanel panel;
    panel.Layout(&dialog, kKey);
    // A widget's pos() is relative to its parent, so the window's own frame does not enter into
    // the comparison.
    const QPoint below = dialog.GetDlgItem(13)->GetWidget()->pos();
    panel.ToggleSection(10);
    EXPECT_EQ(dialog.GetDlgItem(13)->GetWidget()->pos(), below - QPoint(0, panel.Section(0).height));
    EXPECT_EQ(dialog.GetDlgItem(13)->GetWidget()->x(), below.x());
}
