/*
 * Turns a dialog template into Qt widgets that look and report like Win32 controls.
 * BuildDialogControls walks the template in order: MakeControl picks a maker by control class, the
 * maker translates style bits into widget settings and connects Qt signals to NotifyOwner, and the
 * loop then applies the id, styles, position and state common to them all. Order matters, since
 * radio groups and up-down buddies depend on the controls that came before. Positions and sizes
 * pass through the dialog unit conversions, which are also available to other code along with the
 * dialog font.
 */
#include "platform/mfc/DialogTemplate.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/HandleScrollBar.h"
#include "platform/mfc/PictureItemDelegate.h"
#include "platform/mfc/ResourceImages.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/WheelWithFocus.h"
#include "platform/mfc/WindowStyles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

// MulDiv's rounding: to nearest, halves away from zero.
int MulDiv(int value, int multiplier, int divisor)
{
    // Widened first, so the product of two ints cannot overflow.
    long long product = static_cast<long long>(value) * multiplier;
    long long half = divisor / 2;
    // Negative products are negated, rounded and negated back, because integer division cuts
    // toward zero. For -3 * 1 / 2 the half is 1, (3 + 1) / 2 is 2, and the result is -2; 3 * 1 / 2
    // gives 2 in the same way.
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

// The height a Win32 combo box keeps whatever its template says (the
// template height is the dropped list's).
constexpr int ComboHeight = 21;

// Enter in a multi-line edit without ES_WANTRETURN goes to the dialog; with
// it, the edit takes Enter even when read-only.
class DialogPlainTextEdit : public QPlainTextEdit {
public:
    DialogPlainTextEdit(QWidget* parent, bool wantReturn) : QPlainTextEdit(parent), wantReturn_(wantReturn) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Ignoring the event lets Qt pass it up to the parent widget. Ctrl+Enter is left out of
        // this and still reaches the editor.
        if (enter && !wantReturn_ && !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        // a read-only edit that wants Enter keeps it from the dialog
        if (enter && wantReturn_ && isReadOnly()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    bool wantReturn_;
};

// Focus changes of edits, list and combo boxes become their notifications.
class FocusNotifier : public QObject {
public:
    // The parent is the control whose notifications are sent, and it also owns this object, so the
    // filter lives as long as the control.
    FocusNotifier(QObject* parent, int setCode, int killCode) : QObject(parent), setCode_(setCode), killCode_(killCode) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Reports the parent and not the watched widget: for an editable combo box the filter sits
        // on the inner line edit, but the owner must hear from the combo box. The event itself is
        // passed on unchanged.
        auto* control = qobject_cast<QWidget*>(parent());
        if (control && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            NotifyOwner(control, event->type() == QEvent::FocusIn ? setCode_ : killCode_);
        return QObject::eventFilter(watched, event);
    }

private:
    int setCode_;
    int killCode_;
};

void WatchFocus(QWidget* control, QWidget* focusTarget, int setCode, int killCode)
{
    focusTarget->installEventFilter(new FocusNotifier(control, setCode, killCode));
}

// The group is both input and output: radio buttons join the current one or replace it, and the
// caller carries it to the next control. Group boxes return early and so send no click
// notifications.
QWidget* MakeButton(QWidget* dialog, const ControlResource& c, QButtonGroup*& group)
{
    QString text = ToQString(c.text);
    DWORD type = c.style & BS_TYPEMASK;
    bool pushLike = c.style & BS_PUSHLIKE;
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(text, dialog);
        // The box is a sibling of the controls it frames, not their parent, so mouse events have
        // to pass through it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case BS_OWNERDRAW: button = new OwnerDrawButton(text, dialog); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        // A push-like check box or radio button is a push button that stays down, hence the
        // checkable flag.
        if (pushLike) {
            button = new QPushButton(text, dialog);
            button->setCheckable(true);
        } else {
            auto* box = new QCheckBox(text, dialog);
            if (c.style & BS_LEFTTEXT)
                box->setLayoutDirection(Qt::RightToLeft);
            button = box;
        }
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (pushLike) {
            button = new QPushButton(text, dialog);
            button->setCheckable(true);
        } else {
            auto* radio = new QRadioButton(text, dialog);
            if (c.style & BS_LEFTTEXT)
                radio->setLayoutDirection(Qt::RightToLeft);
            button = radio;
        }
        // Qt makes radio buttons with the same parent exclude each other, which would join every
        // group in the dialog. That is switched off and the QButtonGroup does the excluding.
        button->setAutoExclusive(false);
        // WS_GROUP on a radio button starts a new group. Four radios with the flag on the first
        // and third become two pairs, each with its own selection.
        if (!group || (c.style & WS_GROUP)) {
            group = new QButtonGroup(dialog);
            group->setExclusive(true);
        }
        group->addButton(button);
        break;
    default: {
        auto* push = new QPushButton(text, dialog);
        push->setAutoDefault(false);
        // CDialog::OnDialogKey looks for this property when Enter is pressed; Qt's own
        // auto-default is turned off so that it does not choose a different button.
        push->setProperty("defaultButton", type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // Also covers the push-like check boxes and radio buttons made above.
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setAutoDefault(false);
    if (c.style & BS_FLAT) {
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setFlat(true);
    }
    // clicked is not emitted by setChecked, so checks set by the program send no BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { NotifyOwner(button, BN_CLICKED); });
    return button;
}

// Multi-line edits become a plain text editor, the others a line edit. Either style bit, WS_BORDER
// or WS_EX_CLIENTEDGE, is enough to give a frame.
QWidget* MakeEdit(QWidget* dialog, const ControlResource& c)
{
    bool border = (c.style & WS_BORDER) || (c.exStyle & WS_EX_CLIENTEDGE);
    if (c.style & ES_MULTILINE) {
        auto* edit = new DialogPlainTextEdit(dialog, c.style & ES_WANTRETURN);
        edit->setReadOnly(c.style & ES_READONLY);
        // a read-only edit keeps its caret: the keyboard moves it and selects
        if (c.style & ES_READONLY)
            edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Scroll bars are either permanent or absent, depending on the style bit and not on the
        // amount of text.
        edit->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((c.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Lines wrap at the widget's width unless the template asks for sideways scrolling in
        // either form.
        edit->setLineWrapMode((c.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                          : QPlainTextEdit::WidgetWidth);
        if (!border)
            edit->setFrameShape(QFrame::NoFrame);
        // textChanged is emitted for text set by the program as well as for typing, so filling the
        // control can raise EN_CHANGE too.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { NotifyOwner(edit, EN_CHANGE); });
        WatchFocus(edit, edit, EN_SETFOCUS, EN_KILLFOCUS);
        return edit;
    }
    auto* edit = new QLineEdit(dialog);
    edit->setFrame(border);
    edit->setReadOnly(c.style & ES_READONLY);
    if (c.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // The validator holds back typing only; setText is not filtered by it. The pattern accepts an
    // empty field.
    if (c.style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (c.style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (c.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setTextMargins(0, 0, 0, 0);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { NotifyOwner(edit, EN_CHANGE); });
    WatchFocus(edit, edit, EN_SETFOCUS, EN_KILLFOCUS);
    return edit;
}

// The type bits choose among three results: a bare frame or line, a label with a picture, or a
// label with text. Frames and pictures return early, so the text settings further down do not
// touch them.
QWidget* MakeStatic(QWidget* dialog, const ControlResource& c)
{
    DWORD type = c.style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME || type == SS_BLACKFRAME
        || type == SS_GRAYFRAME || type == SS_WHITEFRAME) {
        auto* frame = new QFrame(dialog);
        frame->setFrameShape(type == SS_ETCHEDHORZ   ? QFrame::HLine
                             : type == SS_ETCHEDVERT ? QFrame::VLine
                                                     : QFrame::Box);
        frame->setFrameShadow(type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME
                                  ? QFrame::Sunken
                                  : QFrame::Plain);
        return frame;
    }
    auto* label = new QLabel(dialog);
    label->setTextFormat(Qt::PlainText);
    if (type == SS_BITMAP) {
        // Without an image id the label stays empty but still takes its place in the dialog.
        if (c.imageId)
            label->setPixmap(ResourcePixmap("BITMAP", static_cast<UINT>(c.imageId), label->devicePixelRatioF()));
        label->setAlignment((c.style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    if (type == SS_ICON) {
        // an icon keeps its own size, from the control's top left
        if (c.imageId)
            label->setPixmap(ResourcePixmap("ICON", static_cast<UINT>(c.imageId), label->devicePixelRatioF()));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    bool noPrefix = c.style & SS_NOPREFIX;
    // Kept on the widget because the label shows text without its mnemonic marks unless
    // SS_NOPREFIX is set, while windowText stores the text as the template gave it.
    label->setProperty("noPrefix", noPrefix);
    QString text = ToQString(c.text);
    label->setText(noPrefix ? text : MnemonicFreeText(text));
    label->setProperty("windowText", text);
    // For text, SS_CENTERIMAGE means centred vertically; the horizontal place comes from the type.
    Qt::Alignment vertical = (c.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (type == SS_CENTER)
        label->setAlignment(Qt::AlignHCenter | vertical);
    else if (type == SS_RIGHT)
        label->setAlignment(Qt::AlignRight | vertical);
    else
        label->setAlignment(Qt::AlignLeft | vertical);
    // Only the three plain alignments wrap; the remaining text types stay on one line.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if ((c.style & SS_SUNKEN) || (c.exStyle & WS_EX_CLIENTEDGE)) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
    } else if (c.exStyle & WS_EX_STATICEDGE) {
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
    }
    if (c.exStyle & WS_EX_TRANSPARENT)
        label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QWidget* MakeListBox(QWidget* dialog, const ControlResource& c)
{
    auto* list = new QListWidget(dialog);
    // Uniform sizes let Qt measure one item and reuse the result, which would give wrong heights
    // for a list whose items vary.
    list->setUniformItemSizes(!(c.style & LBS_OWNERDRAWVARIABLE));
    // The order decides when several bits are set: extended selection wins over multiple, and
    // multiple over none.
    list->setSelectionMode((c.style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (c.style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                           : (c.style & LBS_NOSEL)       ? QAbstractItemView::NoSelection
                                                         : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!(c.style & WS_BORDER) && !(c.exStyle & WS_EX_CLIENTEDGE))
        list->setFrameShape(QFrame::NoFrame);
    if (c.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        list->setItemDelegate(new OwnerDrawDelegate(list, c.style & LBS_OWNERDRAWVARIABLE));
    // Without LBS_NOTIFY the owner hears nothing of selections or double clicks, but focus
    // notifications are still sent.
    if (c.style & LBS_NOTIFY) {
        // user choices only: the program's own selections stay quiet
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] { NotifyOwner(list, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list] { NotifyOwner(list, LBN_DBLCLK); });
    }
    WatchFocus(list, list, LBN_SETFOCUS, LBN_KILLFOCUS);
    return list;
}

QWidget* MakeComboBox(QWidget* dialog, const ControlResource& c)
{
    auto* combo = new QComboBox(dialog);
    // The low two bits hold the combo box type; the other two types with an edit field are told
    // apart from the plain drop-down list here.
    DWORD type = c.style & 0x3;
    combo->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The template's height covers the closed box plus the dropped list, so the box is taken off
    // and the rest divided into rows of 16 pixels. A height of 101 pixels gives (101 - 21) / 16 =
    // 5 rows; a very small one still gives 1.
    combo->setMaxVisibleItems(std::max(1, (DialogUnitsToPixelsY(c.cy) - ComboHeight) / 16));
    if (combo->isEditable()) {
        // Without this an editable combo box would complete typed text from its items.
        combo->setCompleter(nullptr);
        // textEdited is emitted for typing only, so text set by the program sends no
        // CBN_EDITCHANGE.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] { NotifyOwner(combo, CBN_EDITCHANGE); });
        WatchFocus(combo, combo->lineEdit(), CBN_SETFOCUS, CBN_KILLFOCUS);
    } else {
        WatchFocus(combo, combo, CBN_SETFOCUS, CBN_KILLFOCUS);
    }
    // activated comes from the user's choice, not from setCurrentIndex, and also when the same
    // item is chosen again.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { NotifyOwner(combo, CBN_SELCHANGE); });
    TakeWheelOnlyWithFocus(combo);
    return combo;
}

QWidget* MakeSlider(QWidget* dialog, const ControlResource& c)
{
    auto* slider = new NotifyingSlider((c.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, dialog);
    // Starting values only; a dialog that needs another range has to set it before it sets a
    // position beyond 100.
    slider->setRange(0, 100);
    slider->setPageStep(20);
    slider->setSingleStep(1);
    // TBS_NOTICKS overrides the rest, then TBS_BOTH, then TBS_TOP; with none of them the ticks go
    // below.
    if (c.style & TBS_NOTICKS)
        slider->setTickPosition(QSlider::NoTicks);
    else if (c.style & TBS_BOTH)
        slider->setTickPosition(QSlider::TicksBothSides);
    else if (c.style & TBS_TOP)
        slider->setTickPosition(QSlider::TicksAbove);
    else
        slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval((c.style & TBS_AUTOTICKS) ? 1 : 0);
    TakeWheelOnlyWithFocus(slider);
    return slider;
}

QWidget* MakeTree(QWidget* dialog, const ControlResource& c)
{
    auto* tree = new QTreeWidget(dialog);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(c.style & TVS_LINESATROOT);
    tree->setItemsExpandable(true);
    tree->setUniformRowHeights(true); // one item height, as in Win32
    tree->setItemDelegate(new PictureItemDelegate(tree));
    tree->setVerticalScrollBar(new HandleScrollBar(Qt::Vertical, tree));
    tree->verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent); // the style fills it whole
    if (!(c.style & WS_BORDER) && !(c.exStyle & WS_EX_CLIENTEDGE))
        tree->setFrameShape(QFrame::NoFrame);
    // The item pointers themselves serve as tree handles, and either can be null when there is no
    // current item. The structure lives on the stack, so a handler must not keep the header
    // pointer after it returns.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [tree](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        NMTREEVIEW change;
        change.itemNew = reinterpret_cast<HTREEITEM>(now);
        change.itemOld = reinterpret_cast<HTREEITEM>(before);
        NotifyOwner(tree, TVN_SELCHANGED, &change.hdr);
    });
    // Shared by expanding and collapsing, which send the same notification and differ only in the
    // action field.
    auto expanded = [tree](QTreeWidgetItem* item, UINT action) {
        NMTREEVIEW change;
        change.action = action;
        change.itemNew = reinterpret_cast<HTREEITEM>(item);
        NotifyOwner(tree, TVN_ITEMEXPANDED, &change.hdr);
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [expanded](QTreeWidgetItem* item) { expanded(item, TVE_EXPAND); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                     [expanded](QTreeWidgetItem* item) { expanded(item, TVE_COLLAPSE); });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [tree] { NotifyOwner(tree, NM_CLICK); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [tree] { NotifyOwner(tree, NM_DBLCLK); });
    return tree;
}

QWidget* MakeControl(QWidget* dialog, const ControlResource& c, QButtonGroup*& group)
{
    switch (c.controlClass) {
    case ControlClass::Button: return MakeButton(dialog, c, group);
    case ControlClass::Edit: return MakeEdit(dialog, c);
    case ControlClass::Static: return MakeStatic(dialog, c);
    case ControlClass::ListBox: return MakeListBox(dialog, c);
    case ControlClass::ComboBox: return MakeComboBox(dialog, c);
    case ControlClass::Slider: return MakeSlider(dialog, c);
    case ControlClass::UpDown: return new UpDownWidget(dialog, c.style);
    case ControlClass::TreeView: return MakeTree(dialog, c);
    case ControlClass::ScrollBar:
        return new QScrollBar((c.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, dialog);
    }
    // A class without a maker gets a plain widget, so the caller has something to place and give
    // an id.
    return new QWidget(dialog);
}

} // namespace

// Four horizontal units make one base unit width; vertically it takes eight to make one base unit
// height.
int DialogUnitsToPixelsX(int units)
{
    return MulDiv(units, DialogBaseUnitX, 4);
}

int DialogUnitsToPixelsY(int units)
{
    return MulDiv(units, DialogBaseUnitY, 8);
}

QRect DialogRectToPixels(int x, int y, int cx, int cy)
{
    int left = DialogUnitsToPixelsX(x), top = DialogUnitsToPixelsY(y);
    // The size is the difference of the converted edges, not a converted size, so that neighbours
    // meet exactly. With a base unit of 6, x = 1 and cx = 1 give edges 2 and 3, a width of 1;
    // converting cx alone would give 2 and overlap a control starting at x = 2.
    return QRect(left, top, DialogUnitsToPixelsX(x + cx) - left, DialogUnitsToPixelsY(y + cy) - top);
}

QFont DialogFont(int pointSize)
{
    // A static, so the installed fonts are searched once and the first of the two names found is
    // used for every dialog.
    static const QString family = [] {
        QStringList families = QFontDatabase::families();
        for (const char* name : {"Liberation Sans", "DejaVu Sans"}) {
            if (families.contains(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        }
        return QString();
    }();
    QFont font(family);
    // Converts points to pixels at a fixed 96 per inch: 8 points give 768 / 72, rounded to 11.
    // Sizes of zero or less count as 8 points.
    font.setPixelSize(std::max(1, MulDiv(pointSize > 0 ? pointSize : 8, 96, 72)));
    return font;
}

void BuildDialogControls(QWidget* dialog, const DialogResource& resource)
{
    // Both carry state from one control to the next, so the template's order must be kept.
    QButtonGroup* group = nullptr;
    QWidget* previous = nullptr;
    for (const ControlResource& c : resource.controls) {
        QWidget* control = MakeControl(dialog, c, group);
        DWORD type = c.style & BS_TYPEMASK;
        // The class is checked as well because the same low style bits mean something else for
        // other controls. A radio button that starts a group was already handled in MakeButton;
        // any other control with WS_GROUP ends the current group, so the next radio button opens a
        // new one.
        bool radio = c.controlClass == ControlClass::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        // a group runs to the next control that starts one
        if (!radio && (c.style & WS_GROUP))
            group = nullptr;
        SetControlId(control, c.id);
        // The raw template styles are kept as properties, since the widget alone cannot give back
        // the bits it was made from.
        control->setProperty("winStyle", static_cast<uint>(c.style));
        control->setProperty("winExStyle", static_cast<uint>(c.exStyle));
        control->setProperty("windowText", ToQString(c.text));
        QRect area = DialogRectToPixels(c.x, c.y, c.cx, c.cy);
        // Replaces the template's height, which includes the dropped list, with that of the closed
        // box.
        if (c.controlClass == ControlClass::ComboBox)
            area.setHeight(ComboHeight);
        control->setGeometry(area);
        if (c.style & WS_DISABLED)
            control->setEnabled(false);
        if (!(c.style & WS_VISIBLE))
            control->hide();
        // Leaves the button out of the Tab order while a click can still give it focus.
        if (!(c.style & WS_TABSTOP) && c.controlClass == ControlClass::Button)
            control->setFocusPolicy(Qt::ClickFocus);
        // Moved behind its siblings, since a box created after the controls it frames would
        // otherwise lie on top of them.
        if (c.controlClass == ControlClass::Button && (c.style & BS_TYPEMASK) == BS_GROUPBOX)
            control->lower();
        // The buddy is the control just before this one in the template, which is why previous is
        // updated last. An up-down that comes first gets none.
        if (c.controlClass == ControlClass::UpDown && (c.style & UDS_AUTOBUDDY) && previous)
            static_cast<UpDownWidget*>(control)->SetBuddy(previous);
        previous = control;
    }
}
