#include "platform/mfc/GroupBoxWidget.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A group box and a plain one side by side, in a font of their own (not the
// application's), each change applied to both.
struct GroupBoxPair {
    QWidget window;
    GroupBoxWidget* kept = new GroupBoxWidget("P A R T I C L E", &window);
    QGroupBox* plain = new QGroupBox("P A R T I C L E", &window);

    GroupBoxPair()
    {
        QFont font = QApplication::font();
        font.setPixelSize(17);
        font.setBold(true);
        window.setFont(font);
        window.resize(420, 200);
        kept->setGeometry(0, 0, 200, 120);
        plain->setGeometry(210, 0, 200, 120);
        window.show();
        QApplication::processEvents();
    }
    // The largest difference of one colour channel between the two pictures;
    // the kept picture passes through premultiplied alpha, so 1 is rounding.
    int Difference() const
    {
        const QImage a = kept->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (a.size() != b.size())
            return 255;
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            }
        return most;
    }
    void Apply(const std::function<void(QGroupBox&)>& change)
    {
        change(*kept);
        change(*plain);
        QApplication::processEvents();
    }
};

} // namespace

TEST(GroupBoxWidgetTest, ShowsWhatThePlainGroupBoxShowsAfterEachChange)
{
    TestApplication();
    GroupBoxPair pair;
    EXPECT_LE(pair.Difference(), 1);
    const struct {
        const char* name;
        std::function<void(QGroupBox&)> change;
    } changes[] = {
        {"title", [](QGroupBox& box) { box.setTitle("Time"); }},
        {"disabled", [](QGroupBox& box) { box.setEnabled(false); }},
        {"taller", [](QGroupBox& box) { box.resize(200, 160); }},
        {"font", [](QGroupBox& box) { box.setFont(QFont(box.font().family(), 9)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        pair.Apply(c.change);
        EXPECT_LE(pair.Difference(), 1);
    }
}
