/*
 * Carries out MFC-style control calls on Qt widgets. WrapControl picks a wrapper class from a
 * widget's Qt type and binds the two. From then on accessors such as List() or Tree() cast widget_
 * back to the concrete type, and a failed cast turns the call into an error value, a zero or a
 * no-op. Many changes made by the program run under a QSignalBlocker, so they are not heard as if
 * the user had made them. List and tree rows carry their extra state in Qt item roles: the
 * caller's value, heights, image numbers and the text as it was set.
 */
#include "platform/mfc/Controls.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/WindowStyles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>

// Searches direct children only, so a control nested in another child widget is not found. When
// two children share an id, the first in child order wins.
QWidget* FindControl(QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    for (QObject* child : dialog->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // The property test keeps out children that were never given an id, whatever ControlId
        // answers for them. Child windows such as nested dialogs are skipped because they are not
        // controls of this one.
        if (widget && !widget->isWindow() && ControlId(widget) == id && widget->property("ctrlId").isValid())
            return widget;
    }
    return nullptr;
}

// The first matching type decides the wrapper, and a widget of no listed type gets a plain CWnd.
// The parent must not be null: it takes over the unique_ptr, and the caller receives a plain
// pointer that it must not delete.
CWnd* WrapControl(CWnd* parent, QWidget* control, int id)
{
    std::unique_ptr<CWnd> wrapper;
    if (qobject_cast<QAbstractButton*>(control))
        wrapper = std::make_unique<CButton>();
    else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control))
        wrapper = std::make_unique<CEdit>();
    else if (qobject_cast<QListWidget*>(control))
        wrapper = std::make_unique<CListBox>();
    else if (qobject_cast<QComboBox*>(control))
        wrapper = std::make_unique<CComboBox>();
    else if (qobject_cast<QSlider*>(control))
        wrapper = std::make_unique<CSliderCtrl>();
    else if (dynamic_cast<UpDownWidget*>(control))
        wrapper = std::make_unique<CSpinButtonCtrl>();
    else if (qobject_cast<QTreeWidget*>(control))
        wrapper = std::make_unique<CTreeCtrl>();
    else if (qobject_cast<QScrollBar*>(control))
        wrapper = std::make_unique<CScrollBar>();
    else if (qobject_cast<QLabel*>(control))
        wrapper = std::make_unique<CStatic>();
    else
        wrapper = std::make_unique<CWnd>();
    CWnd* window = parent->AdoptWrapper(std::move(wrapper));
    window->BindWidget(control, id);
    return window;
}

// Two states only: a check value other than BST_CHECKED, the indeterminate one included, clears
// the button.
void SetButtonCheck(QAbstractButton* button, int check)
{
    bool on = check == BST_CHECKED;
    if (button->isChecked() == on)
        return;
    // Setting a check from the program must not look like a click, so this button's own signals
    // stay silent until the function returns.
    QSignalBlocker quiet(button);
    // an exclusive group refuses to clear its checked button
    QButtonGroup* group = button->group();
    bool exclusive = group && group->exclusive();
    if (exclusive && !on)
        group->setExclusive(false);
    button->setChecked(on);
    // Exclusivity goes back on at once, so the next button checked in the group clears the others
    // again.
    if (exclusive && !on)
        group->setExclusive(true);
}

int ButtonCheck(QAbstractButton* button)
{
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Buttons

QAbstractButton* CButton::Button() const
{
    return qobject_cast<QAbstractButton*>(widget_);
}

void CButton::SetCheck(int check)
{
    if (QAbstractButton* button = Button())
        SetButtonCheck(button, check);
}

int CButton::GetCheck() const
{
    QAbstractButton* button = Button();
    return button ? ButtonCheck(button) : 0;
}

// Packs check, pressed and focus into one value. A checked button that is held down and has the
// focus gives 1 | 4 | 8 = 13.
UINT CButton::GetState() const
{
    QAbstractButton* button = Button();
    if (!button)
        return 0;
    return static_cast<UINT>(ButtonCheck(button)) | (button->isDown() ? 0x0004u : 0u)
        | (button->hasFocus() ? 0x0008u : 0u);
}

// Changes the pressed look alone. The check state stays as it is and no click is produced.
void CButton::SetState(BOOL highlight)
{
    if (QAbstractButton* button = Button())
        button->setDown(highlight != FALSE);
}

// The pixmap is converted from the image at this moment, so later changes to the bitmap do not
// reach the label until this is called again.
void CStatic::SetBitmap(const CBitmap& bitmap)
{
    if (auto* label = qobject_cast<QLabel*>(widget_))
        label->setPixmap(QPixmap::fromImage(bitmap.image));
}

// Edits

void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
        int length = static_cast<int>(edit->text().size());
        // A start of -1 drops the selection and leaves the text alone.
        if (start == -1) {
            edit->deselect();
            return;
        }
        // A negative or too large end means the end of the text: with 5 characters, SetSel(0, -1)
        // selects 0 to 5.
        if (end < 0 || end > length)
            end = length;
        // Qt takes a length here, not an end position: 2 to 4 becomes start 2, length 2.
        edit->setSelection(start, end - start);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_)) {
        QTextCursor cursor = multi->textCursor();
        int length = static_cast<int>(multi->toPlainText().size());
        // The first call places the anchor at start. The second moves just the caret, so
        // everything between the two becomes selected.
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(end < 0 ? length : std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        // textCursor() handed out a copy, so the selection takes effect only once the cursor is
        // put back.
        multi->setTextCursor(cursor);
    }
}

// With no selection both values are the caret position. With "cde" selected in "abcdef" they are 2
// and 5, the end being one past the last character. A widget that is neither kind of edit reports
// 0 and 0.
void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
        if (edit->hasSelectedText()) {
            start = edit->selectionStart();
            end = start + static_cast<int>(edit->selectedText().size());
        } else {
            start = end = edit->cursorPosition();
        }
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_)) {
        start = multi->textCursor().selectionStart();
        end = multi->textCursor().selectionEnd();
    }
}

// Both Qt calls replace the selected text, or insert at the caret when nothing is selected.
// Signals are not blocked here, so listeners hear the text change. The undo argument is ignored.
void CEdit::ReplaceSel(const char* text, BOOL)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->insert(ToQString(text));
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_))
        multi->insertPlainText(ToQString(text));
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setReadOnly(readOnly != FALSE);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_))
        multi->setReadOnly(readOnly != FALSE);
}

// A count of zero or less restores 32767, QLineEdit's default limit. Text already longer than the
// new limit is cut to fit. A multi-line edit is left without a limit.
void CEdit::LimitText(int count)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setMaxLength(count > 0 ? count : 32767);
}

// Counts blocks, that is, lines ended by a line break. A long line that wraps on screen counts
// once, and an empty text counts as 1.
int CEdit::GetLineCount() const
{
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_))
        return multi->blockCount();
    return 1;
}

// List boxes

QListWidget* CListBox::List() const
{
    return qobject_cast<QListWidget*>(widget_);
}

namespace {

// A list or tree item shows its text as a person reads it (ShownQString)
// and keeps it as set here, for the program to read, find and sort by.
constexpr int kTextAsSetRole = Qt::UserRole + 3;

QString TextAsSet(const QListWidgetItem* item)
{
    return item->data(kTextAsSetRole).toString();
}

QString TextAsSet(const QTreeWidgetItem* item)
{
    return item->data(0, kTextAsSetRole).toString();
}

// Both forms must be written together. If just the shown text changed, GetItemText and sorting
// would go on using the old one.
void SetTreeItemText(QTreeWidgetItem* item, const char* text)
{
    item->setText(0, ShownQString(text));
    item->setData(0, kTextAsSetRole, ToQString(text));
}

// Where a sorted list or combo takes a new text: after every text that
// compares lower or equal without regard to case.
template <typename TextAt>
int SortedPosition(int count, const QString& text, TextAt textAt)
{
    // The walk stops at the first greater text, so the entries must already be in order. Adding
    // "APPLE" to "apple", "Bear" gives 1: it passes its equal and stops at "Bear".
    int position = 0;
    while (position < count && QString::compare(textAt(position), text, Qt::CaseInsensitive) <= 0)
        ++position;
    return position;
}

} // namespace

// Without LBS_SORT the text goes to the end. With it, the place is found by the text as set, not
// by the text shown. Returns the row used.
int CListBox::AddString(const char* text)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    int position = list->count();
    if (GetStyle() & LBS_SORT)
        position = SortedPosition(list->count(), ToQString(text), [list](int i) { return TextAsSet(list->item(i)); });
    return InsertString(position, text);
}

// Puts the row exactly where asked, even in a sorted list, where a badly chosen index upsets the
// order that AddString depends on. An index out of range, -1 included, appends.
int CListBox::InsertString(int index, const char* text)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    if (index < 0 || index > list->count())
        index = list->count();
    auto* item = new QListWidgetItem(ShownQString(text));
    item->setData(kTextAsSetRole, ToQString(text));
    // Silences the list widget but not its model, so the view still learns of the new row and
    // redraws.
    QSignalBlocker quiet(list);
    list->insertItem(index, item);
    return index;
}

int CListBox::DeleteString(UINT index)
{
    QListWidget* list = List();
    if (!list || static_cast<int>(index) >= list->count())
        return LB_ERR;
    QSignalBlocker quiet(list);
    // takeItem gives up ownership of the row, so it has to be deleted here.
    delete list->takeItem(static_cast<int>(index));
    return list->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* list = List()) {
        QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* list = List();
    return list ? list->count() : LB_ERR;
}

// Qt can keep a current row that is no longer selected, so both are checked. A current but
// unselected row reports LB_ERR.
int CListBox::GetCurSel() const
{
    QListWidget* list = List();
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return LB_ERR;
    return list->currentRow();
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    QSignalBlocker quiet(list);
    // An index outside the list clears the selection either way, and the result tells the cases
    // apart: -1 is a proper request to clear and returns 0, while 3 in a list of three rows
    // returns LB_ERR.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return index == -1 ? 0 : LB_ERR;
    }
    list->setCurrentRow(index);
    list->scrollToItem(list->item(index));
    return index;
}

// Hands back the text as it was set, not the form shown on screen. The result is the size of the
// converted string without a terminator. On failure the caller's string is left untouched.
int CListBox::GetText(int index, std::string& text) const
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    text = FromQString(TextAsSet(list->item(index)));
    return static_cast<int>(text.size());
}

// Does the full conversion through GetText, so the length agrees with what GetText returns.
int CListBox::GetTextLen(int index) const
{
    std::string text;
    return GetText(index, text);
}

// The caller's value lives in Qt::UserRole. The roles above it are taken: +1 holds the row height
// and +3 the text as set, so new per-row data needs another number.
int CListBox::SetItemData(int index, std::uintptr_t data)
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    list->item(index)->setData(Qt::UserRole, QVariant::fromValue<quintptr>(data));
    return 0;
}

// A bad index returns LB_ERR widened to an unsigned value, all bits set, which looks the same as a
// stored value of that kind. A row whose data was never set returns 0.
std::uintptr_t CListBox::GetItemData(int index) const
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return static_cast<std::uintptr_t>(LB_ERR);
    return list->item(index)->data(Qt::UserRole).value<quintptr>();
}

// With LBS_OWNERDRAWVARIABLE the height belongs to one row and the index must be valid. Otherwise
// the index is ignored, all present rows get the height, and the list's itemHeight property
// records it.
int CListBox::SetItemHeight(int index, UINT height)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
        if (index < 0 || index >= list->count())
            return LB_ERR;
        list->item(index)->setData(Qt::UserRole + 1, static_cast<int>(height));
    } else {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setData(Qt::UserRole + 1, static_cast<int>(height));
        list->setProperty("itemHeight", static_cast<int>(height));
    }
    // Makes the view arrange its rows again now, rather than keep positions worked out from the
    // old heights.
    list->doItemsLayout();
    return 0;
}

// Prefers the height stored on the row, then the height the view gave it. An index that names no
// row falls back to the list's itemHeight property, or to 13 if that was never set.
int CListBox::GetItemHeight(int index) const
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    if (index >= 0 && index < list->count()) {
        QVariant height = list->item(index)->data(Qt::UserRole + 1);
        if (height.isValid())
            return height.toInt();
        return list->visualItemRect(list->item(index)).height();
    }
    return list->property("itemHeight").isValid() ? list->property("itemHeight").toInt() : 13;
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count() || !rect)
        return LB_ERR;
    QRect r = list->visualItemRect(list->item(index));
    // visualItemRect counts from the viewport, while the caller gets coordinates of the whole list
    // widget, so the viewport's offset is added. Right and bottom are one past the last pixel: a
    // 100 by 16 row at (0, 20) with the viewport at (1, 1) gives {1, 21, 101, 37}.
    QPoint offset = list->viewport()->mapTo(list, QPoint(0, 0));
    r.translate(offset);
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return 0;
}

// Compares whole texts as set, ignoring case, and looks at each row once, beginning after
// startAfter and wrapping round. The starting row itself comes last.
int CListBox::FindStringExact(int startAfter, const char* text) const
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    QString wanted = ToQString(text);
    int count = list->count();
    for (int step = 1; step <= count; ++step) {
        // With 4 rows and startAfter 1 the order is 2, 3, 0, 1. Adding count keeps the sum from
        // going negative, so a startAfter of -1 begins at row 0. An empty list never enters the
        // loop, so there is no division by zero.
        int i = (startAfter + step + count) % count;
        if (QString::compare(TextAsSet(list->item(i)), wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return LB_ERR;
}

int CListBox::GetTopIndex() const
{
    QListWidget* list = List();
    if (!list || list->count() == 0)
        return 0;
    // Finds the top row by asking what lies just inside the viewport's corner. If no row is there,
    // the answer is 0.
    QListWidgetItem* top = list->itemAt(2, 2);
    return top ? list->row(top) : 0;
}

// The row reaches the top only if enough rows follow it, because the view does not scroll past its
// end. GetTopIndex may then report a smaller index.
int CListBox::SetTopIndex(int index)
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int CListBox::GetSel(int index) const
{
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    return list->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select)
{
    QListWidget* list = List();
    if (!list)
        return LB_ERR;
    QSignalBlocker quiet(list);
    // An index of -1 applies the change to every row. Other indexes outside the list are errors.
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(select != FALSE);
        return 0;
    }
    if (index < 0 || index >= list->count())
        return LB_ERR;
    list->item(index)->setSelected(select != FALSE);
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* list = List();
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

// Combo boxes

QComboBox* CComboBox::Combo() const
{
    return qobject_cast<QComboBox*>(widget_);
}

// Sorts by the item text itself, since a combo box keeps one text per entry and has no separate
// text as set.
int CComboBox::AddString(const char* text)
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    int position = combo->count();
    if (GetStyle() & CBS_SORT)
        position = SortedPosition(combo->count(), ToQString(text), [combo](int i) { return combo->itemText(i); });
    return InsertString(position, text);
}

int CComboBox::InsertString(int index, const char* text)
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    if (index < 0 || index > combo->count())
        index = combo->count();
    QSignalBlocker quiet(combo);
    // Qt makes the first entry of an empty combo box current, which would overwrite what is typed
    // in the edit field. The text is saved here and put back after the insertion.
    QString editText = combo->currentText();
    combo->insertItem(index, ToQString(text));
    // a Win32 combo box selects nothing until asked
    if (combo->count() == 1 && !combo->isEditable())
        combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(editText);
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    QComboBox* combo = Combo();
    if (!combo || static_cast<int>(index) >= combo->count())
        return CB_ERR;
    QSignalBlocker quiet(combo);
    combo->removeItem(static_cast<int>(index));
    return combo->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* combo = Combo()) {
        QSignalBlocker quiet(combo);
        combo->clear();
        // Typed text need not belong to an entry, so the edit field is emptied separately from the
        // list.
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

int CComboBox::GetCount() const
{
    QComboBox* combo = Combo();
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    // After the user types over a chosen entry, Qt still remembers its index. If "Red" was picked
    // and the field now reads "Reds", no entry counts as selected.
    if (combo->isEditable() && combo->currentIndex() >= 0
        && combo->currentText() != combo->itemText(combo->currentIndex()))
        return CB_ERR;
    return combo->currentIndex();
}

// An index out of range clears both the selection and the edit field and returns CB_ERR. That
// includes -1, so here a wanted clear returns the same value as a wrong index, unlike
// CListBox::SetCurSel.
int CComboBox::SetCurSel(int index)
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    QSignalBlocker quiet(combo);
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, std::string& text) const
{
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    text = FromQString(combo->itemText(index));
    return static_cast<int>(text.size());
}

int CComboBox::GetLBTextLen(int index) const
{
    std::string text;
    return GetLBText(index, text);
}

int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<quintptr>(data));
    return 0;
}

// As in the list box, a bad index gives the error code widened to unsigned, and an entry without
// data gives 0.
std::uintptr_t CComboBox::GetItemData(int index) const
{
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return static_cast<std::uintptr_t>(CB_ERR);
    return combo->itemData(index).value<quintptr>();
}

int CComboBox::FindStringExact(int startAfter, const char* text) const
{
    QComboBox* combo = Combo();
    if (!combo || combo->count() == 0)
        return CB_ERR;
    QString wanted = ToQString(text);
    int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        // Same wrapping order as in CListBox::FindStringExact: -1 starts at entry 0, and the
        // starting entry is tried last.
        int i = (startAfter + step + count) % count;
        if (QString::compare(combo->itemText(i), wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

// Matches the beginning of an entry, ignoring case, where FindStringExact wants the whole text:
// "re" finds "Red" but not "Green". The hit is selected through SetCurSel, so no signal is sent.
int CComboBox::SelectString(int startAfter, const char* text)
{
    QComboBox* combo = Combo();
    if (!combo || combo->count() == 0)
        return CB_ERR;
    QString prefix = ToQString(text);
    int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        int i = (startAfter + step + count) % count;
        if (combo->itemText(i).startsWith(prefix, Qt::CaseInsensitive))
            return SetCurSel(i);
    }
    return CB_ERR;
}

// A combo box that is not editable has no line edit to limit and returns FALSE.
BOOL CComboBox::LimitText(int count)
{
    QComboBox* combo = Combo();
    if (!combo || !combo->lineEdit())
        return FALSE;
    combo->lineEdit()->setMaxLength(count > 0 ? count : 32767);
    return TRUE;
}

// Sliders

QSlider* CSliderCtrl::Slider() const
{
    return qobject_cast<QSlider*>(widget_);
}

// Qt pulls the current value into the new range, and the blocker keeps that shift from being heard
// as a user's move. The redraw argument is not used.
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (QSlider* slider = Slider()) {
        QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
    }
}

// Reads the present maximum and sets both ends together. Qt raises a maximum that would fall below
// the minimum: on a range of 0 to 10, a minimum of 20 gives 20 to 20.
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw)
{
    SetRange(minimum, GetRangeMax(), redraw);
}

// Qt keeps the range valid by moving the minimum as well: on a range of 5 to 10, a maximum of 3
// gives 3 to 3.
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw)
{
    if (QSlider* slider = Slider()) {
        QSignalBlocker quiet(slider);
        // Qt lifts the minimum to a lower maximum; a Win32 slider keeps both
        slider->setMaximum(maximum);
    }
    (void)redraw;
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* slider = Slider();
    return slider ? slider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* slider = Slider();
    return slider ? slider->maximum() : 0;
}

// Qt holds the value inside the range, so set the range first. With a range of 0 to 100 a position
// of 150 becomes 100, and widening the range later does not bring 150 back.
void CSliderCtrl::SetPos(int pos)
{
    if (QSlider* slider = Slider()) {
        QSignalBlocker quiet(slider);
        slider->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const
{
    QSlider* slider = Slider();
    return slider ? slider->value() : 0;
}

// The interval is in slider values, not pixels. With 0, Qt chooses between the line and page step.
void CSliderCtrl::SetTicFreq(int frequency)
{
    if (QSlider* slider = Slider())
        slider->setTickInterval(frequency);
}

// Returns the step used before, like SetLineSize, so a caller can put it back later.
int CSliderCtrl::SetPageSize(int size)
{
    QSlider* slider = Slider();
    if (!slider)
        return 0;
    int previous = slider->pageStep();
    slider->setPageStep(size);
    return previous;
}

int CSliderCtrl::SetLineSize(int size)
{
    QSlider* slider = Slider();
    if (!slider)
        return 0;
    int previous = slider->singleStep();
    slider->setSingleStep(size);
    return previous;
}

// Up-down controls

UpDownWidget* CSpinButtonCtrl::UpDown() const
{
    // UpDownWidget declares no Q_OBJECT, so qobject_cast cannot recognise it and dynamic_cast is
    // needed.
    return dynamic_cast<UpDownWidget*>(widget_);
}

// The bounds are kept as given, and lower may be the larger one. SetPos allows for that.
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    if (UpDownWidget* updown = UpDown())
        updown->SetRange(lower, upper);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    UpDownWidget* updown = UpDown();
    lower = updown ? updown->Lower() : 0;
    upper = updown ? updown->Upper() : 0;
}

int CSpinButtonCtrl::SetPos(int pos)
{
    UpDownWidget* updown = UpDown();
    if (!updown)
        return 0;
    int previous = updown->Pos();
    // std::clamp needs its bounds in order, but a range may run downwards, as the initial 100 to 0
    // does. Sorted, that is 0 to 100, so a position of 150 becomes 100.
    int low = std::min(updown->Lower(), updown->Upper()), high = std::max(updown->Lower(), updown->Upper());
    updown->SetPos(std::clamp(pos, low, high));
    return previous;
}

int CSpinButtonCtrl::GetPos() const
{
    UpDownWidget* updown = UpDown();
    return updown ? updown->Pos() : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    UpDownWidget* updown = UpDown();
    if (!updown)
        return nullptr;
    // Must be read before the change, because GetBuddy asks the widget for its present buddy.
    // Passing null detaches it.
    CWnd* previous = GetBuddy();
    updown->SetBuddy(buddy ? buddy->GetWidget() : nullptr);
    return previous;
}

// The widget knows its buddy as a QWidget, so the wrapper is looked up through the parent by
// control id. The buddy therefore needs an id that is unique under the same parent.
CWnd* CSpinButtonCtrl::GetBuddy() const
{
    UpDownWidget* updown = UpDown();
    if (!updown || !updown->Buddy())
        return nullptr;
    CWnd* parent = GetParent();
    return parent ? parent->GetDlgItem(ControlId(updown->Buddy())) : nullptr;
}

// Image lists

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    // Add steps across a bitmap by cx_, so a width of zero would never end its loop. Both sizes
    // are at least 1.
    cx_ = std::max(1, cx);
    cy_ = std::max(1, cy);
    masked_ = flags & ILC_MASK;
    // Creating again empties the list, and pointers obtained earlier from Image are no longer
    // valid.
    images_.clear();
    return TRUE;
}

// Treats the bitmap as a strip of images, each cx wide and as tall as the bitmap itself. The list
// is made with a mask, so pixels of the mask colour turn transparent.
BOOL CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    Create(cx, bitmap.image.height(), ILC_MASK, 0, 0);
    Add(&bitmap, mask);
    return TRUE;
}

// Cuts the bitmap into cells from left to right and returns the index of the first one added. A
// missing or empty bitmap returns -1 and adds nothing.
int CImageList::Add(const CBitmap* bitmap, COLORREF mask)
{
    if (!bitmap || bitmap->image.isNull())
        return -1;
    int first = GetImageCount();
    // This format stores each pixel as one QRgb, which the row access below relies on. The work is
    // done on a separate image, so the caller's bitmap keeps its colours.
    QImage source = bitmap->image.convertToFormat(QImage::Format_ARGB32);
    if (masked_) {
        // COLORREF and QRgb order red and blue differently, so the colour is rebuilt channel by
        // channel.
        QRgb transparent = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
        for (int y = 0; y < source.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                // Alpha is left out of the comparison. A matching pixel becomes 0, which is fully
                // transparent.
                if ((row[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                    row[x] = 0;
            }
        }
    }
    // Cells that do not fit whole are dropped: a width of 50 with 16-pixel cells gives three
    // images, at 0, 16 and 32, and the last 2 columns are ignored. A bitmap lower than cy_ is
    // filled out with transparent pixels.
    for (int x = 0; x + cx_ <= source.width(); x += cx_)
        images_.push_back(QPixmap::fromImage(source.copy(x, 0, cx_, cy_)));
    return first;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT) const
{
    const QPixmap* image = Image(index);
    if (!dc || !dc->Painter() || !image)
        return FALSE;
    dc->Painter()->drawPixmap(at.x, at.y, *image);
    return TRUE;
}

// The pointer leads into the image list's own storage. Use it at once and do not keep it across
// Add or Create. Indexes out of range, such as the -1 used for "no image", give null.
const QPixmap* CImageList::Image(int index) const
{
    return index >= 0 && index < GetImageCount() ? &images_[static_cast<size_t>(index)] : nullptr;
}

// Tree controls

namespace {

// A handle is the item's address, with no lookup behind it. Rule out the TVI_ values with
// IsSpecial before using the result, and drop a handle once its item is deleted.
QTreeWidgetItem* ItemOf(HTREEITEM item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

HTREEITEM HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// The TVI_ values are markers, not addresses, and reading through one would crash. Null belongs
// with them, so a null parent means the top level.
bool IsSpecial(HTREEITEM item)
{
    return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT || item == nullptr;
}

} // namespace

QTreeWidget* CTreeCtrl::Tree() const
{
    return qobject_cast<QTreeWidget*>(widget_);
}

// Keeps a plain pointer, so the image list must live as long as the tree uses it. Icons are built
// in SetItemImage, so items already present keep theirs. Set the list before inserting items.
CImageList* CTreeCtrl::SetImageList(CImageList* images, int)
{
    CImageList* previous = images_;
    images_ = images;
    if (QTreeWidget* tree = Tree(); tree && images)
        tree->setIconSize(QSize(images->ImageSize().cx, images->ImageSize().cy));
    return previous;
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    QSignalBlocker quiet(tree);
    auto* item = new QTreeWidgetItem;
    SetTreeItemText(item, text);
    QTreeWidgetItem* parentItem = IsSpecial(parent) ? nullptr : ItemOf(parent);
    int count = parentItem ? parentItem->childCount() : tree->topLevelItemCount();
    auto childAt = [&](int i) { return parentItem ? parentItem->child(i) : tree->topLevelItem(i); };
    // The end is the default. It serves TVI_LAST and also an "after" item that is not among this
    // parent's children.
    int position = count;
    if (after == TVI_FIRST) {
        position = 0;
    } else if (after == TVI_SORT) {
        position = 0;
        // Same rule as SortedPosition: the new item goes behind its equals, and the siblings must
        // already be in order.
        while (position < count && QString::compare(TextAsSet(childAt(position)), TextAsSet(item), Qt::CaseInsensitive) <= 0)
            ++position;
    } else if (!IsSpecial(after)) {
        for (int i = 0; i < count; ++i) {
            // Compares addresses without reading through "after".
            if (childAt(i) == ItemOf(after))
                position = i + 1;
        }
    }
    if (parentItem)
        parentItem->insertChild(position, item);
    else
        tree->insertTopLevelItem(position, item);
    SetItemImage(HandleOf(item), image, selectedImage);
    return HandleOf(item);
}

// Image number -1 lies outside any image list, so the item gets no icon.
HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(text, -1, -1, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    // TVI_ROOT stands for the whole tree and empties it. The other special values, null among
    // them, delete nothing.
    if (!Tree() || IsSpecial(item))
        return item == TVI_ROOT ? DeleteAllItems() : FALSE;
    QSignalBlocker quiet(Tree());
    // Qt takes the item out of the tree and deletes its children with it, so all handles into that
    // branch become invalid.
    delete ItemOf(item);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    QSignalBlocker quiet(tree);
    tree->clear();
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree();
    return tree && tree->topLevelItemCount() ? HandleOf(tree->topLevelItem(0)) : nullptr;
}

// A special value or null asks for the start of the top level. A real item without children gives
// null.
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (!Tree())
        return nullptr;
    if (IsSpecial(item))
        return GetRootItem();
    QTreeWidgetItem* parent = ItemOf(item);
    return parent->childCount() ? HandleOf(parent->child(0)) : nullptr;
}

// Steps by offset among items under the same parent, or among top-level items. Leaving either end
// gives null: from row 2 of 3, an offset of 1 reaches 3, which is past the end. An item that is
// not in this tree also gives null.
HTREEITEM CTreeCtrl::SiblingItem(HTREEITEM item, int offset) const
{
    QTreeWidget* tree = Tree();
    if (!tree || IsSpecial(item))
        return nullptr;
    QTreeWidgetItem* current = ItemOf(item);
    QTreeWidgetItem* parent = current->parent();
    // The model remembers each item's row, so a walk over many children stays linear.
    int index = current->treeWidget() == tree ? tree->indexFromItem(current).row() : -1;
    int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index < 0 || index + offset < 0 || index + offset >= count)
        return nullptr;
    return HandleOf(parent ? parent->child(index + offset) : tree->topLevelItem(index + offset));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    return SiblingItem(item, 1);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    return SiblingItem(item, -1);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return IsSpecial(item) ? nullptr : HandleOf(ItemOf(item)->parent());
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = Tree();
    return tree ? HandleOf(tree->currentItem()) : nullptr;
}

// A special value or null leaves the tree with no current item.
BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // selecting by program notifies as a click does (TVN_SELCHANGED)
    tree->setCurrentItem(IsSpecial(item) ? nullptr : ItemOf(item));
    return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return IsSpecial(item) ? std::string() : FromQString(TextAsSet(ItemOf(item)));
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text)
{
    if (IsSpecial(item))
        return FALSE;
    SetTreeItemText(ItemOf(item), text);
    return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data)
{
    if (IsSpecial(item))
        return FALSE;
    ItemOf(item)->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(data));
    return TRUE;
}

// Returns 0 both for a special handle and for an item whose data was never set.
std::uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return IsSpecial(item) ? 0 : ItemOf(item)->data(0, Qt::UserRole).value<quintptr>();
}

// Stores both image numbers on the item and builds its icon from the image list set at this
// moment. A number without an image adds no picture, and without an image list the icon is empty.
// In trees the roles UserRole + 1 and + 2 hold these numbers, while list rows use + 1 for the
// height.
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    if (IsSpecial(item))
        return FALSE;
    QTreeWidgetItem* entry = ItemOf(item);
    entry->setData(0, Qt::UserRole + 1, image);
    entry->setData(0, Qt::UserRole + 2, selectedImage);
    QIcon icon;
    if (images_) {
        if (const QPixmap* normal = images_->Image(image))
            icon.addPixmap(*normal, QIcon::Normal);
        if (const QPixmap* selected = images_->Image(selectedImage))
            icon.addPixmap(*selected, QIcon::Selected);
    }
    entry->setIcon(0, icon);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (IsSpecial(item))
        return FALSE;
    QTreeWidgetItem* entry = ItemOf(item);
    // A toggle opens a closed item and closes an open one. Codes other than TVE_EXPAND and
    // TVE_TOGGLE collapse it.
    bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !entry->isExpanded());
    const QSignalBlocker quiet(Tree()); // no TVN_ITEMEXPANDED, as in Win32
    entry->setExpanded(expand);
    return TRUE;
}

// Sorts one level: the children of the item, or the top level for a special value or null. Deeper
// branches move along with their parents in unchanged order.
BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    QSignalBlocker quiet(tree);
    // Taking items out of the tree can move the current item, so it is remembered here and set
    // again at the end. The blocker hides these passing changes from listeners.
    QTreeWidgetItem* current = tree->currentItem();
    QList<QTreeWidgetItem*> children;
    QTreeWidgetItem* parent = IsSpecial(item) ? nullptr : ItemOf(item);
    if (parent) {
        children = parent->takeChildren();
    } else {
        while (tree->topLevelItemCount())
            children.push_back(tree->takeTopLevelItem(0));
    }
    // The stable sort leaves texts that differ only in case in their earlier order.
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::compare(TextAsSet(a), TextAsSet(b), Qt::CaseInsensitive) < 0;
    });
    if (parent)
        parent->addChildren(children);
    else
        tree->addTopLevelItems(children);
    if (current)
        tree->setCurrentItem(current);
    return TRUE;
}

// For a special value or null the question is whether the tree holds any items at all.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    if (IsSpecial(item))
        return Tree() && Tree()->topLevelItemCount() ? TRUE : FALSE;
    return ItemOf(item)->childCount() ? TRUE : FALSE;
}

// Walks the whole tree, collapsed branches included, so the cost grows with the number of items.
UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return 0;
    UINT count = 0;
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        ++count;
    return count;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (!Tree() || IsSpecial(item))
        return FALSE;
    Tree()->scrollToItem(ItemOf(item));
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    // The point comes in coordinates of the tree widget, but itemAt expects those of the viewport,
    // which may be shifted by a frame or header.
    QPoint inViewport = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
    QTreeWidgetItem* item = tree->itemAt(inViewport);
    // The flag says just whether an item was hit, not which part of it. Empty space gives 0 and a
    // null handle.
    if (flags)
        *flags = item ? TVHT_ONITEM : 0;
    return HandleOf(item);
}
