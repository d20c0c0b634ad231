#include "platform/mfc/Cursors.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Resources.h"
#include "testing/QtTestApplication.h"

#include "SampleResources.h"

#include <QCursor>

#include <gtest/gtest.h>

namespace {

class ResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&SampleResources());
    }
    void TearDown() override { SetResourceModule(nullptr); }
};

TEST_F(ResourceTest, AHelpTextIsItsFileExactlyAndAnEditShowsItWhole)
{
    const DataResource* help = FindDataResource("HelpText", 191);
    ASSERT_NE(help, nullptr);
    std::string text(help->bytes.begin(), help->bytes.end());
    EXPECT_EQ(text, "Sample help\r\nSecond line\r\n");
    EXPECT_EQ(FindDataResource("HelpText", 192), nullptr);
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(130));
    dialog.SetDlgItemText(1022, text.c_str());
    EXPECT_EQ(dialog.GetDlgItemText(1022), text);
    dialog.DestroyWindow();
}

TEST_F(ResourceTest, CursorsComeFromTheScriptWithTheirHotspot)
{
    HCURSOR cross = LoadCursorResource(151);
    ASSERT_NE(cross, nullptr);
    const auto* cursor = reinterpret_cast<const QCursor*>(cross);
    EXPECT_EQ(cursor->hotSpot(), QPoint(7, 7));
    EXPECT_EQ(cursor->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(LoadCursorResource(151), cross); // loaded once
    EXPECT_EQ(LoadCursorResource(999), nullptr);
    EXPECT_NE(LoadStandardCursor(IDC_ARROW), nullptr);
}

TEST_F(ResourceTest, StringsMenusAndToolbarsAreFoundById)
{
    EXPECT_STREQ(FindStringResource(57601), "Open an existing mesh\nOpen (Ctrl+O)");
    EXPECT_STREQ(FindStringResource(1), "");
    const MenuResource* menu = FindMenuResource(128);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->items[0].text, "&File");
    const ToolbarResource* toolbar = FindToolbarResource(128);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->buttonWidth, 21);
    EXPECT_EQ(toolbar->buttons.size(), 4u);
}

} // namespace
