/*
 * Checks that resources are found by kind and id: raw data, cursors, pictures, strings, a menu and
 * a toolbar. The lookups take no module argument, so the fixture installs the sample module before
 * each test and removes it afterwards. Most tests pair a known id with an unknown one, because a
 * miss has its own result: a null pointer, an empty string or a null pixmap.
 */
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ResourceImages.h"
#include "platform/mfc/Resources.h"
#include "testing/QtTestApplication.h"

#include "SampleResources.h"

#include <QCursor>
#include <string_view>

#include <gtest/gtest.h>

namespace {

class ResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before pixmaps and widgets can be made, so this comes
        // first.
        TestApplication();
        SetResourceModule(&SampleResources());
    }
    void TearDown() override { SetResourceModule(nullptr); }
};

TEST_F(ResourceTest, AHelpTextIsItsFileExactlyAndAnEditShowsItWhole)
{
    const DataResource* help = FindDataResource("HelpText", 191);
    ASSERT_NE(help, nullptr);
    // The string takes its length from the byte range, so an added terminator or a changed line
    // ending would fail the comparison.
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
    // The handle is a QCursor pointer under an opaque type, which is what lets the test read the
    // hotspot and pixmap.
    const auto* cursor = reinterpret_cast<const QCursor*>(cross);
    EXPECT_EQ(cursor->hotSpot(), QPoint(7, 7));
    EXPECT_EQ(cursor->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(LoadCursorResource(151), cross); // loaded once
    EXPECT_EQ(LoadCursorResource(999), nullptr);
    EXPECT_NE(LoadStandardCursor(IDC_ARROW), nullptr);
}

TEST_F(ResourceTest, ADrawingIsRenderedForTheScreensPixelRatioAndABitmapAsItIs)
{
    struct Case {
        UINT id;
        qreal ratio;
        QSize pixels;
        qreal pixmapRatio;
    };
    // Drawing 197 at ratio 2 gets 16 x 8 pixels and a pixmap ratio of 2, so its logical size stays
    // 8 x 4. Bitmap 196 keeps its 8 x 4 pixels and ratio 1 whatever is asked.
    const Case cases[] = {
        {196, 1, {8, 4}, 1}, // picture.xpm
        {196, 2, {8, 4}, 1},
        {197, 1, {8, 4}, 1}, // drawing.svg
        {197, 2, {16, 8}, 2},
    };
    for (const Case& c : cases) {
        const QPixmap pixmap = ResourcePixmap("BITMAP", c.id, c.ratio);
        ASSERT_FALSE(pixmap.isNull()) << c.id;
        EXPECT_EQ(pixmap.size(), c.pixels) << c.id << " at " << c.ratio;
        EXPECT_EQ(pixmap.devicePixelRatio(), c.pixmapRatio) << c.id << " at " << c.ratio;
        const QImage image = pixmap.toImage();
        // The first point is x = 2 in a width of 8 and x = 4 in a width of 16, so it marks the
        // same part of the picture at both scales.
        EXPECT_EQ(image.pixel(c.pixels.width() / 4, 1), qRgb(0xC0, 0, 0)) << c.id << " at " << c.ratio;
        EXPECT_EQ(image.pixel(c.pixels.width() - 1, c.pixels.height() - 1), qRgb(0, 0, 0xC0))
            << c.id << " at " << c.ratio;
    }
    CBitmap drawing;
    ASSERT_TRUE(drawing.LoadBitmap(197));
    EXPECT_EQ(drawing.image.size(), QSize(8, 4));
    EXPECT_TRUE(ResourcePixmap("BITMAP", 999, 1).isNull());
    // Cut-off markup, an SVG without size or content, and plain text must each decode to a null
    // pixmap.
    for (std::string_view broken : {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\"", "<svg/>", "not a picture"}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(broken.data());
        EXPECT_TRUE(DecodeResourceImage({bytes, broken.size()}, 2).isNull()) << broken;
    }
}

TEST_F(ResourceTest, StringsMenusAndToolbarsAreFoundById)
{
    EXPECT_STREQ(FindStringResource(57601), "Open an existing mesh\nOpen (Ctrl+O)");
    // An unknown string id gives an empty string; a null pointer would fail this check.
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
