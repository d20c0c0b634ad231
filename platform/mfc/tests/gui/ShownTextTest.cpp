/*
 * Checks that paths are shown with forward slashes while the program still reads back the
 * backslashes it set. One test fills the controls of a sample dialog and compares each Qt widget's
 * text with what the control functions return; an edit is the exception and shows its text
 * unchanged. The other test draws through a CDC onto a paint device that records strings, so drawn
 * text is compared without looking at pixels. The fixture installs the resource module before it
 * creates the dialog and takes both down in reverse order.
 */
#include "platform/mfc/ControlText.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/MessageBox.h"
#include "testing/QtTestApplication.h"

#include "SampleResources.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The sample script's dialog with one control of every kind.
constexpr UINT kEveryControlDialog = 130;

// A paint device that keeps the texts drawn on it, in order.
class TextRecorder : public QPaintDevice {
public:
    // QPainter asks the device for its engine through this const method but needs a non-const
    // pointer, which is why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<std::string>& Texts() const { return engine_.texts; }

protected:
    // QPainter and the font code ask for these sizes and resolutions before text is laid out;
    // fixed values keep the result independent of the screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 200;
        case PdmWidthMM:
        case PdmHeightMM: return 50;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get a fractional ratio, so returning the
        // scale itself means a ratio of exactly 1.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // A paint engine that accepts all drawing and keeps just the text. begin must return true, or
    // QPainter stays inactive and no text arrives.
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text().toStdString()); }
        Type type() const override { return QPaintEngine::User; }
        std::vector<std::string> texts;
    };
    mutable Engine engine_;
};

class ShownTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&SampleResources());
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the dialog's controls without checking that it exists.
        ASSERT_TRUE(dialog.Create(kEveryControlDialog));
    }
    void TearDown() override
    {
        // The dialog goes first, while the module it was created from is still installed.
        dialog.DestroyWindow();
        SetResourceModule(nullptr);
    }
    QWidget* Control(int id) { return dialog.GetDlgItem(id)->GetWidget(); }

    CDialog dialog;
};

} // namespace

// A game name that is a path, in every control that only shows it: the
// person reads it with '/', the program reads it back as it set it. An edit
// shows its text as it is, for it is typed into and read back.
TEST_F(ShownTextTest, ControlsShowPathsWithSlashesAndGiveThemBackAsSet)
{
    const std::string name = "\\common\\default_bump";
    const QString slashes = QStringLiteral("/common/default_bump");
    const int ids[] = {IDOK, 1010, 1030, 1020}; // push button, check box, label, edit
    for (int id : ids)
        dialog.SetDlgItemText(id, name.c_str());
    // The group box is found by its Qt type instead of by id, so its text is set and read through
    // the control text functions directly.
    auto* group = dialog.GetWidget()->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    SetControlText(group, name);
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(1040));
    // This item takes index 0 and the path in name takes index 1, which the reads and searches
    // below depend on.
    list->AddString("models\\crate");
    list->AddString(name.c_str());
    auto* tree = static_cast<CTreeCtrl*>(dialog.GetDlgItem(1070));
    const HTREEITEM inserted = tree->InsertItem(name.c_str());
    // Inserted as a child under a placeholder text, then renamed, so the slash rule is checked for
    // SetItemText as well as for InsertItem.
    const HTREEITEM renamed = tree->InsertItem("x", inserted);
    tree->SetItemText(renamed, "models\\crate");
    auto* listWidget = qobject_cast<QListWidget*>(Control(1040));
    auto* treeWidget = qobject_cast<QTreeWidget*>(Control(1070));
    ASSERT_NE(listWidget, nullptr);
    ASSERT_NE(treeWidget, nullptr);
    std::string listed;
    list->GetText(1, listed);

    // Each row holds the widget's own text and the text read back, both taken while the array is
    // built, so the loop only compares.
    struct Case {
        const char* control;
        QString shown;
        std::string readBack;
        QString expectedShown;
        std::string expectedReadBack;
    } cases[] = {
        {"push button", qobject_cast<QAbstractButton*>(Control(IDOK))->text(), dialog.GetDlgItemText(IDOK), slashes,
         name},
        {"check box", qobject_cast<QAbstractButton*>(Control(1010))->text(), dialog.GetDlgItemText(1010), slashes, name},
        {"label", qobject_cast<QLabel*>(Control(1030))->text(), dialog.GetDlgItemText(1030), slashes, name},
        {"group box", group->title(), ControlText(group), slashes, name},
        {"list item", listWidget->item(1)->text(), listed, slashes, name},
        {"tree item", treeWidget->topLevelItem(0)->text(0), tree->GetItemText(inserted), slashes, name},
        {"renamed tree item", treeWidget->topLevelItem(0)->child(0)->text(0), tree->GetItemText(renamed),
         QStringLiteral("models/crate"), "models\\crate"},
        {"edit", qobject_cast<QLineEdit*>(Control(1020))->text(), dialog.GetDlgItemText(1020),
         QString::fromStdString(name), name},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown.toStdString(), c.expectedShown.toStdString()) << c.control;
        EXPECT_EQ(c.readBack, c.expectedReadBack) << c.control;
    }
    // The search starts before the first item and ignores case, so it finds item 0 by its
    // backslash form. The slash form exists only on screen and must not match.
    EXPECT_EQ(list->FindStringExact(-1, "MODELS\\CRATE"), 0) << "found by the text as set";
    EXPECT_EQ(list->FindStringExact(-1, "models/crate"), LB_ERR);
}

TEST_F(ShownTextTest, TextDrawnOnADcHasSlashes)
{
    TextRecorder device;
    QPainter painter(&device);
    // The CDC draws through the test's painter, so its output reaches the recorder.
    CDC dc(&painter);
    dc.TextOut(0, 0, "-  models\\crate");
    RECT box{0, 20, 200, 40};
    dc.DrawText("\\common\\default_bump", &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // Ending the painter completes the drawing before the recorded texts are read.
    painter.end();
    // The dash and the two spaces must survive: only the separators change.
    EXPECT_EQ(device.Texts(), (std::vector<std::string>{"-  models/crate", "/common/default_bump"}));
}
