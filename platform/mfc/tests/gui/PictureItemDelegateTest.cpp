/*
 * Checks that a tree drawn through PictureItemDelegate looks like one drawn by the plain delegate.
 * The pair builds two equal trees, Apply makes each change to both and lets them repaint, and
 * Difference reduces the two pictures to one number. The changes in the table add up, since none
 * is undone, so their order is part of the test.
 */
#include "platform/mfc/PictureItemDelegate.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Two trees side by side with the same items, one drawing through pictures,
// the other through the plain delegate; each change applied to both. Neither
// takes the focus, which only one of them could hold.
struct PictureTreePair {
    QWidget window;
    QTreeWidget* kept = new QTreeWidget(&window);
    QTreeWidget* plain = new QTreeWidget(&window);

    PictureTreePair()
    {
        window.resize(420, 220);
        kept->setGeometry(0, 0, 200, 220);
        plain->setGeometry(210, 0, 200, 220);
        // The one difference between the trees; everything after it goes through Apply, which
        // keeps them alike.
        kept->setItemDelegate(new PictureItemDelegate(kept));
        Apply([](QTreeWidget& tree) {
            tree.setFocusPolicy(Qt::NoFocus);
            tree.setHeaderHidden(true);
            tree.setUniformRowHeights(true);
            auto* root = new QTreeWidgetItem(&tree, QStringList("Opacity"));
            for (const char* text : {"[  0%] : 0.5", "[ 34%] : 1 \u00b1 0.25", "[ 50%] : 0.5",
                                     "[ 99%] : a text far too long to fit the width of this tree", "[100%] : 1"})
                new QTreeWidgetItem(root, QStringList(QString::fromUtf8(text)));
            new QTreeWidgetItem(&tree, QStringList("Size - Width"));
            tree.expandAll();
            // Starts with a selected row, so the first comparison already covers the highlight.
            tree.setCurrentItem(root->child(1));
        });
        window.show();
        QApplication::processEvents();
    }
    // The largest difference of one colour channel between the two pictures;
    // the kept pictures pass through premultiplied alpha, so 1 is rounding.
    int Difference() const
    {
        const QImage a = kept->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Pictures of unequal size cannot be compared pixel by pixel, so they count as the
        // greatest possible difference and fail the limit of 1.
        if (a.size() != b.size())
            return 255;
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // Shifts 0, 8 and 16 pick blue, green and red; the top byte is left out, as RGB32
                // has no alpha of interest. Channels of 200 and 198 give 2, which is already too
                // much.
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            }
        return most;
    }
    void Apply(const std::function<void(QTreeWidget&)>& change)
    {
        change(*kept);
        change(*plain);
        QApplication::processEvents();
    }
};

// Row i under the first top-level item, counted from 0. It stays valid while the tree is
// collapsed, since that only hides the rows.
QTreeWidgetItem* Key(QTreeWidget& tree, int i) { return tree.topLevelItem(0)->child(i); }

} // namespace

TEST(PictureItemDelegateTest, TreeShowsWhatThePlainDelegateShowsAfterEachChange)
{
    TestApplication();
    PictureTreePair pair;
    EXPECT_LE(pair.Difference(), 1);
    const struct {
        const char* name;
        std::function<void(QTreeWidget&)> change;
    } changes[] = {
        {"text", [](QTreeWidget& tree) { Key(tree, 1)->setText(0, "[ 35%] : 1"); }},
        // The rows swap texts: each look is drawn again from its picture.
        {"texts moved", [](QTreeWidget& tree) {
             // The change before left "[ 35%] : 1" in row 1, so both texts have been drawn
             // already, each in the other row.
             Key(tree, 0)->setText(0, "[ 35%] : 1");
             Key(tree, 1)->setText(0, "[  0%] : 0.5");
         }},
        {"selection", [](QTreeWidget& tree) { tree.setCurrentItem(Key(tree, 3)); }},
        {"disabled item", [](QTreeWidget& tree) { Key(tree, 2)->setDisabled(true); }},
        {"narrower", [](QTreeWidget& tree) { tree.resize(140, 220); }},
        {"font", [](QTreeWidget& tree) {
             QFont font = tree.font();
             font.setPixelSize(15);
             tree.setFont(font);
         }},
        {"icon", [](QTreeWidget& tree) {
             QPixmap icon(12, 12);
             icon.fill(Qt::red);
             Key(tree, 4)->setIcon(0, QIcon(icon));
         }},
        {"collapsed", [](QTreeWidget& tree) { tree.collapseAll(); }},
        {"disabled tree", [](QTreeWidget& tree) { tree.setEnabled(false); }},
    };
    // The collapse comes after the changes to single rows because it hides them, and the disabled
    // tree is last because it changes the look of everything.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        pair.Apply(c.change);
        EXPECT_LE(pair.Difference(), 1);
    }
}
