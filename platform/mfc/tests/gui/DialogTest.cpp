/*
 * Builds dialogs from sample resource templates, works their controls and checks the outcome
 * through both the MFC-style calls and the Qt widgets beneath. The fixture installs the resource
 * module before a test and removes it afterwards, so a dialog must be created and ended in
 * between. Small CDialog subclasses record what reaches them, such as notifications, drawn rows or
 * wheel turns, and the tests compare these records with what they did to the controls.
 */
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"

#include "SampleResources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

constexpr UINT SampleDialog = 130;

// The resource module is shared global state: a dialog finds its template there, so it is set
// before the first Create and reset to null after the test.
class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&SampleResources());
    }
    void TearDown() override { SetResourceModule(nullptr); }
    // Shown and active, as the user's click on it would leave it.
    static void ShowActive(CDialog& dialog)
    {
        dialog.ShowWindow(SW_SHOW);
        dialog.GetWidget()->activateWindow();
        // Activation can arrive as an event, and a widget has the keyboard focus only in the
        // active window, so pending events run before a test relies on focus.
        QApplication::processEvents();
    }
};

struct Placement {
    int id;
    QRect pixels;
};

// Dialog units to pixels with 6 x 13 base units: x * 6 / 4 and y * 13 / 8,
// rounded, for both corners.
TEST_F(DialogTest, ControlsSitAtThePixelsTheirDialogUnitsGive)
{
    CDialog dialog(SampleDialog);
    ASSERT_TRUE(dialog.Create(SampleDialog));
    // Rounding the corners is not the same as rounding the size. Edit 1020 has its top at 25 * 13
    // / 8 = 40.6, so 41, and its bottom at 37 * 13 / 8 = 60.1, so 60, which leaves 19 pixels; its
    // height of 12 units alone would be 19.5 and round to 20.
    const Placement expected[] = {
        {IDOK, QRect(215, 11, 75, 23)},    // 143,7,50,14
        {1020, QRect(11, 41, 90, 19)},     // EDITTEXT 7,25,60,12
        {1022, QRect(11, 89, 180, 49)},    // EDITTEXT 7,55,120,30
        {1040, QRect(11, 228, 90, 65)},    // LISTBOX 7,140,60,40
        {1060, QRect(11, 301, 150, 24)},   // slider 7,185,100,15
        {1061, QRect(165, 301, 14, 21)},   // up-down 110,185,9,13
        {1070, QRect(11, 328, 180, 56)},   // tree 7,202,120,34
        {1050, QRect(203, 228, 90, 21)},   // combo 135,140,60 wide, its fixed height
    };
    for (const Placement& p : expected) {
        CWnd* item = dialog.GetDlgItem(p.id);
        ASSERT_NE(item, nullptr) << p.id;
        EXPECT_EQ(item->GetWidget()->geometry(), p.pixels) << "control " << p.id;
    }
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 300);  // 200 units
    EXPECT_EQ(client.Height(), 390); // 240 units
    dialog.DestroyWindow();
}

TEST_F(DialogTest, EveryKindOfControlBecomesItsWidget)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    QWidget* w = dialog.GetWidget();
    // The id must belong to a control of the template, since the result is used without a null
    // check.
    auto find = [&](int id) { return dialog.GetDlgItem(id)->GetWidget(); };
    EXPECT_TRUE(qobject_cast<QCheckBox*>(find(1010)));
    EXPECT_EQ(find(1010)->layoutDirection(), Qt::RightToLeft); // text on the left
    auto* pushLike = qobject_cast<QPushButton*>(find(1011));
    ASSERT_TRUE(pushLike);
    EXPECT_TRUE(pushLike->isCheckable());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(find(1021))->validator());
    auto* multi = qobject_cast<QPlainTextEdit*>(find(1022));
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->isReadOnly());
    EXPECT_FALSE(qobject_cast<QComboBox*>(find(1050))->isEditable());
    EXPECT_TRUE(qobject_cast<QComboBox*>(find(1052))->isEditable());
    EXPECT_EQ(qobject_cast<QSlider*>(find(1060))->tickPosition(), QSlider::TicksBelow);
    // GetDlgItem returns an object of the class that suits the control, not a bare CWnd. The
    // static_casts to list, combo, slider, spin and tree classes in the other tests depend on
    // this.
    EXPECT_EQ(dynamic_cast<CStatic*>(dialog.GetDlgItem(1031)) != nullptr, true);
    EXPECT_EQ(dialog.GetWindowText(), "Sample");
    EXPECT_NE(w, nullptr);
    dialog.DestroyWindow();
    // The C++ object outlives its window, so it can still be asked after DestroyWindow.
    EXPECT_FALSE(dialog.IsWindow());
}

// Ties its members to controls through one DoDataExchange that serves both directions:
// UpdateData(FALSE) sends the members to the controls and UpdateData(TRUE) reads them back. The
// starting values are the ones the test expects to see in the controls after Create.
class ExchangeDialog : public CDialog {
public:
    ExchangeDialog() : CDialog(SampleDialog) {}
    std::string name = "mesh";
    int count = 42;
    int lock = 1;
    int radio = 1;
    int combo = 2;
    int slider = 30;
    float scale = 0.25f;
    CComboBox comboControl;

    void DoDataExchange(CDataExchange* dx) override
    {
        // The base OnInitDialog runs this exchange, which gives comboControl its widget before
        // OnInitDialog adds strings through it.
        DDX_Control(dx, 1050, comboControl);
        DDX_Text(dx, 1020, name);
        DDX_Text(dx, 1021, count);
        DDX_Check(dx, 1010, lock);
        DDX_Radio(dx, 1012, radio);
        DDX_CBIndex(dx, 1050, combo);
        DDX_Slider(dx, 1060, slider);
        DDX_Text(dx, 1022, scale);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (const char* text : {"Zero", "One", "Two"})
            comboControl.AddString(text);
        // Index 2 can be selected only once the three strings are in the list, so the members are
        // sent to the controls again after they have been added.
        UpdateData(FALSE);
        return TRUE;
    }
};

TEST_F(DialogTest, DataExchangeFillsTheControlsAndReadsThemBack)
{
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    EXPECT_EQ(dialog.GetDlgItemText(1020), "mesh");
    EXPECT_EQ(dialog.GetDlgItemText(1021), "42");
    EXPECT_EQ(dialog.IsDlgButtonChecked(1010), 1u);
    // radio is a zero-based index into the group that starts at 1012, so its value of 1 leaves
    // 1012 clear and checks 1013.
    EXPECT_EQ(dialog.IsDlgButtonChecked(1012), 0u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1013), 1u);
    EXPECT_EQ(dialog.comboControl.GetCurSel(), 2);
    EXPECT_EQ(static_cast<CSliderCtrl*>(dialog.GetDlgItem(1060))->GetPos(), 30);
    EXPECT_EQ(dialog.GetDlgItemText(1022), "0.25");

    dialog.SetDlgItemText(1020, "other");
    dialog.SetDlgItemText(1021, "-7");
    dialog.CheckDlgButton(1010, 0);
    // Checks the third argument and clears the others from 1012 to 1013, so radio reads back as 0.
    dialog.CheckRadioButton(1012, 1013, 1012);
    dialog.comboControl.SetCurSel(0);
    static_cast<CSliderCtrl*>(dialog.GetDlgItem(1060))->SetPos(99);
    dialog.SetDlgItemText(1022, "1.5");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.name, "other");
    EXPECT_EQ(dialog.count, -7);
    EXPECT_EQ(dialog.lock, 0);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_EQ(dialog.combo, 0);
    EXPECT_EQ(dialog.slider, 99);
    EXPECT_FLOAT_EQ(dialog.scale, 1.5f);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AnUnreadableNumberIsReportedAndStopsTheExchange)
{
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    // Starts with digits on purpose: a reader that stopped at the first letter would accept it as
    // 12.
    dialog.SetDlgItemText(1021, "12abc");
    ScriptedMessageBoxes boxes;
    // The answer is queued first because the message box is shown and answered inside UpdateData.
    boxes.Answer(IDOK);
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please enter an integer.");
    // The failed exchange leaves the member at its starting value; neither 12 nor 0 is stored.
    EXPECT_EQ(dialog.count, 42);
    dialog.DestroyWindow();
}

// Counts what its controls report. OnOK and OnCancel leave out the base class, which would end the
// dialog, so Enter and Escape can be counted while it stays open.
class NotifyDialog : public CDialog {
public:
    NotifyDialog() : CDialog(SampleDialog)
    {
        MapControl(BN_CLICKED, 1011, [this] { ++clicks; });
        MapControl(EN_CHANGE, 1020, [this] { ++changes; });
        // NMUPDOWN begins with its NMHDR, which is why the header pointer can be cast to reach
        // iDelta. The step is only proposed at this point: a result of 1 refuses it and 0 lets it
        // happen.
        MapNotify(UDN_DELTAPOS, 1061, [this](NMHDR* header, LRESULT* result) {
            auto* change = reinterpret_cast<NMUPDOWN*>(header);
            deltas.push_back(change->iDelta);
            *result = refuse ? 1 : 0;
        });
    }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    int clicks = 0, changes = 0, oks = 0, cancels = 0;
    bool refuse = false;
    std::vector<int> deltas;
};

TEST_F(DialogTest, ControlsNotifyTheirDialogById)
{
    NotifyDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    dialog.ShowWindow(SW_SHOW);
    QTest::mouseClick(dialog.GetDlgItem(1011)->GetWidget(), Qt::LeftButton);
    EXPECT_EQ(dialog.clicks, 1);
    dialog.SetDlgItemText(1020, "x"); // a program's change notifies too
    EXPECT_EQ(dialog.changes, 1);

    auto* spin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(1061));
    spin->SetRange(0, 10);
    spin->SetPos(10);
    auto* updown = dynamic_cast<UpDownWidget*>(spin->GetWidget());
    ASSERT_NE(updown, nullptr);
    updown->Step(+1); // at the top it still asks, and stays
    updown->Step(-1);
    dialog.refuse = true;
    updown->Step(-1);
    // Every step asked first. The +1 at the limit changed nothing, the first -1 moved the position
    // from 10 to 9, and the refused -1 left it at 9.
    EXPECT_EQ(dialog.deltas, (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(spin->GetPos(), 9);

    // Enter is the default button (OK), Escape is Cancel; a modeless tool
    // dialog that ignores them stays open
    QTest::keyClick(dialog.GetWidget(), Qt::Key_Return);
    QTest::keyClick(dialog.GetWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}

// Without a range a spin has Win32's 100 to 0, so its up arrow proposes -1:
// a list's order spin moves the selected item up.
TEST_F(DialogTest, ASpinWithoutARangeProposesMinusOneForItsUpArrow)
{
    NotifyDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    auto* spin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(1061));
    int lower = 0, upper = 0;
    spin->GetRange32(lower, upper);
    EXPECT_EQ(lower, 100);
    EXPECT_EQ(upper, 0);
    auto* updown = dynamic_cast<UpDownWidget*>(spin->GetWidget());
    ASSERT_NE(updown, nullptr);
    updown->Step(+1);
    updown->Step(-1);
    // The signs are the reverse of those in the test with range 0 to 10, because here the upper
    // end lies below the lower one.
    EXPECT_EQ(dialog.deltas, (std::vector<int>{-1, 1}));
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AModalDialogReturnsTheButtonThatEndedIt)
{
    CDialog dialog(131);
    // DoModal does not return until the dialog ends, so the key press has to be queued beforehand.
    // The timer fires once the dialog's own event loop runs, and by then the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.IsWindow());
}

// Plays the owner of list 1041: it gives each row its own height and colour and notes which rows
// it was asked to draw. Other ids are left alone.
class OwnerDrawDialog : public CDialog {
public:
    OwnerDrawDialog() : CDialog(SampleDialog) {}
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* measure) override
    {
        // Rows 0, 1 and 2 become 10, 15 and 20 pixels high. The differing heights show that each
        // item is measured separately.
        if (id == 1041)
            measure->itemHeight = 10 + 5 * measure->itemID;
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override
    {
        if (id != 1041)
            return;
        static const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
        // The list passes its device context as a handle, which FromHandle turns back into a CDC
        // to draw with.
        CDC::FromHandle(item->hDC)->FillSolidRect(item->rcItem, colours[item->itemID % 3]);
        drawn.push_back(item->itemID);
    }
    std::vector<UINT> drawn;
};

TEST_F(DialogTest, OwnerDrawnListRowsAreMeasuredAndDrawnByTheOwner)
{
    OwnerDrawDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(1041));
    for (const char* text : {"a", "b", "c"})
        list->AddString(text);
    dialog.ShowWindow(SW_SHOW);
    // grab renders the widget at once, so the rows are drawn here without waiting for a paint
    // event. A row may be drawn more than once, hence the record is only checked for not being
    // empty.
    QImage picture = list->GetWidget()->grab().toImage();
    EXPECT_FALSE(dialog.drawn.empty());
    CRect rows[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list->GetItemRect(i, &rows[i]), 0);
        EXPECT_EQ(rows[i].Height(), 10 + 5 * i);
    }
    EXPECT_EQ(rows[1].top, rows[0].bottom);
    // Samples the middle of a row, five pixels from its left edge, and masks off alpha. The result
    // is 0xRRGGBB, whereas a COLORREF keeps red in the low byte: RGB(255, 0, 0) is 0x0000FF there
    // and 0xFF0000 here.
    auto colourAt = [&](const CRect& row) {
        return picture.pixelColor(row.left + 5, row.top + row.Height() / 2).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(colourAt(rows[0]), 0xFF0000u);
    EXPECT_EQ(colourAt(rows[1]), 0x00FF00u);
    EXPECT_EQ(colourAt(rows[2]), 0x0000FFu);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, SortedListsAndCombosInsertWithoutRegardToCase)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(1051));
    for (const char* text : {"beta", "Alpha", "gamma", "alpha2"})
        combo->AddString(text);
    std::vector<std::string> order;
    for (int i = 0; i < combo->GetCount(); ++i) {
        std::string text;
        combo->GetLBText(i, text);
        order.push_back(text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma"}));
    // Adding strings selects nothing, so there is still no current item.
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    // A start of -1 searches from the first item. Case is ignored but the whole text must match,
    // and sorting has put beta at index 2.
    EXPECT_EQ(combo->FindStringExact(-1, "BETA"), 2);
    dialog.DestroyWindow();
}

// SortChildren orders as TVI_SORT inserts, keeps equal texts in their order,
// the selection, and the item data; it notifies nothing.
TEST_F(DialogTest, TreeChildrenSortWithoutRegardToCaseAndKeepTheSelection)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    auto* tree = static_cast<CTreeCtrl*>(dialog.GetDlgItem(1070));
    HTREEITEM node = tree->InsertItem("node");
    HTREEITEM other = tree->InsertItem("other");
    HTREEITEM selected = nullptr;
    int data = 0;
    for (const char* text : {"[ 2.00] b", "[10.00] a", "[ 0.50] B", "[ 2.00] B", "[100.00] c"}) {
        HTREEITEM item = tree->InsertItem(text, node);
        tree->SetItemData(item, static_cast<std::uintptr_t>(++data));
        // Selects "[10.00] a", which the sort moves from second to fourth place, so a selection
        // kept by position instead of by item would fail the check.
        if (data == 2)
            selected = item;
    }
    tree->InsertItem("z", other);
    tree->SelectItem(selected);
    int notifications = 0;
    // Connected after SelectItem, so that only changes caused by the sort are counted.
    QObject::connect(qobject_cast<QTreeWidget*>(tree->GetWidget()), &QTreeWidget::currentItemChanged,
                     [&] { ++notifications; });
    ASSERT_TRUE(tree->SortChildren(node));
    std::vector<std::string> texts;
    std::vector<std::uintptr_t> tags;
    for (HTREEITEM item = tree->GetChildItem(node); item; item = tree->GetNextSiblingItem(item)) {
        texts.push_back(tree->GetItemText(item));
        tags.push_back(tree->GetItemData(item));
    }
    // The numbers sort as text. The padding space puts "[ 2.00]" before "[10.00]", and the point
    // comes before a zero, so "[10.00]" stands before "[100.00]".
    EXPECT_EQ(texts, (std::vector<std::string>{"[ 0.50] B", "[ 2.00] b", "[ 2.00] B", "[10.00] a", "[100.00] c"}));
    // Tags are the insertion numbers. Items 1 and 4 differ only in b and B, so they count as equal
    // and 1 stays ahead; a comparison by bytes would put 4 first.
    EXPECT_EQ(tags, (std::vector<std::uintptr_t>{3, 1, 4, 2, 5}));
    EXPECT_EQ(tree->GetSelectedItem(), selected);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(tree->GetRootItem(), node);
    EXPECT_EQ(tree->GetNextSiblingItem(node), other);
    // Walking back from the last child reaches the first and stops there.
    std::vector<std::string> backwards;
    // The outer loop goes forward to the child without a next sibling, and only from there does
    // the inner loop walk back.
    for (HTREEITEM item = tree->GetChildItem(node); item; item = tree->GetNextSiblingItem(item))
        if (!tree->GetNextSiblingItem(item))
            for (HTREEITEM back = item; back; back = tree->GetPrevSiblingItem(back))
                backwards.push_back(tree->GetItemText(back));
    EXPECT_EQ(backwards, (std::vector<std::string>{"[100.00] c", "[10.00] a", "[ 2.00] B", "[ 2.00] b", "[ 0.50] B"}));
    EXPECT_EQ(tree->GetPrevSiblingItem(node), nullptr);
    dialog.DestroyWindow();
}

} // namespace

// Records the wheel turns that reach the dialog itself. Returning TRUE marks them as handled.
class WheelDialog : public CDialog {
public:
    WheelDialog() : CDialog(SampleDialog) {}
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        wheels.push_back(delta);
        return TRUE;
    }
    std::vector<int> wheels;
};

// Gives one number for either kind of control, so the same checks can run on both. Whatever is not
// a combo box is taken to be a slider, so no other widget may be passed.
int ValueOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex();
    return static_cast<QSlider*>(control)->value();
}

// Sends one notch, 120 units, downwards. The event goes straight to the control, so the real
// pointer position plays no part.
void TurnWheelDown(QWidget* control)
{
    QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
}

// Scrolling a tall dialog with the wheel must not change a drop-down list or
// a slider that passes under the pointer: without the focus they hand the
// wheel to their dialog; with it they take it as before.
TEST_F(DialogTest, OnlyAFocusedListOrSliderTakesTheWheel)
{
    WheelDialog dialog;
    ASSERT_TRUE(dialog.Create(SampleDialog));
    ShowActive(dialog);
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1050)->GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->addItems({"one", "two", "three"});
    combo->setCurrentIndex(0);
    auto* slider = qobject_cast<QSlider*>(dialog.GetDlgItem(1060)->GetWidget());
    ASSERT_NE(slider, nullptr);
    // 50 for the slider and the first of three entries for the list leave both room to change on a
    // downward turn.
    slider->setValue(50);
    for (QWidget* control : {static_cast<QWidget*>(combo), static_cast<QWidget*>(slider)}) {
        SCOPED_TRACE(ControlId(control));
        // Moves the focus to an edit, so the control under test is without it; the first pass
        // through the loop ends with the focus on the combo box.
        dialog.GetDlgItem(1020)->SetFocus();
        const int before = ValueOf(control);
        const std::size_t wheels = dialog.wheels.size();
        TurnWheelDown(control);
        EXPECT_EQ(ValueOf(control), before);
        // Has to stop the test on a mismatch, because back() needs at least one recorded turn.
        ASSERT_EQ(dialog.wheels.size(), wheels + 1);
        EXPECT_EQ(dialog.wheels.back(), -120);

        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        TurnWheelDown(control);
        // Only a change is asked for, since the turn moves a list to another entry and a slider by
        // its own step.
        EXPECT_NE(ValueOf(control), before);
        // The count is the same as after the first turn: a turn that the control takes is not
        // passed on to the dialog as well.
        EXPECT_EQ(dialog.wheels.size(), wheels + 1);
    }
    dialog.DestroyWindow();
}

// A read-only multi-line edit that Tab reaches shows its caret, and the
// keyboard moves it and selects text to copy, as in a Win32 edit.
TEST_F(DialogTest, TheKeyboardSelectsInAReadOnlyEdit)
{
    CDialog dialog(SampleDialog);
    ASSERT_TRUE(dialog.Create(SampleDialog));
    ShowActive(dialog);
    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1022)->GetWidget());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isReadOnly());
    edit->setPlainText("first line\nsecond line");
    edit->setFocus();
    // The caret starts at the beginning of the text, so Down takes it to the start of the second
    // line and Shift+End selects from there to the line's end.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit->textCursor().selectedText().toStdString(), "second line");
    EXPECT_EQ(edit->toPlainText().toStdString(), "first line\nsecond line");
    dialog.DestroyWindow();
}
