/*
 * Makes Qt controls report to their owner the way Win32 controls do. The owner is the CWnd found
 * for the control's parent widget, and a control without one draws or reports nothing. Painting
 * and measuring go out as OnDrawItem and OnMeasureItem, scrolling as OnHScroll or OnVScroll, and
 * other events through NotifyOwner, whose result can veto a step of the up-down control. The
 * control's id travels in the dynamic property "ctrlId", which should be set before the first
 * message, as an unset one reads as 0.
 */
#include "platform/mfc/ControlWidgets.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WindowStyles.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

int ControlId(const QWidget* control)
{
    return control->property("ctrlId").toInt();
}

void SetControlId(QWidget* control, int id)
{
    control->setProperty("ctrlId", id);
}

// Fills in the header and sends it to the owner, returning the handler's result, or 0 when there
// is no owner or no handler wrote one. A caller with a larger structure passes the header inside
// it and can read the handler's changes afterwards.
LRESULT NotifyOwner(QWidget* control, int code, NMHDR* header)
{
    CWnd* owner = CWnd::FromWidget(control->parentWidget());
    if (!owner)
        return 0;
    int id = ControlId(control);
    NMHDR local;
    if (!header)
        header = &local;
    header->idFrom = static_cast<UINT_PTR>(id);
    header->code = code;
    // hwndFrom is set only when the control has a CWnd of its own, distinct from the owner.
    if (CWnd* self = CWnd::FromWidget(control); self && self != owner)
        header->hwndFrom = self->m_hWnd;
    LRESULT result = 0;
    owner->OnChildNotify(static_cast<UINT>(id), code, header, &result);
    return result;
}

namespace {

CWnd* OwnerOf(QWidget* control)
{
    return CWnd::FromWidget(control->parentWidget());
}

} // namespace

void OwnerDrawButton::paintEvent(QPaintEvent*)
{
    CWnd* owner = OwnerOf(this);
    if (!owner)
        return;
    QPainter painter(this);
    // The dc draws through the painter and is declared after it, so it is destroyed first.
    CDC dc(&painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(ControlId(this));
    item.itemAction = ODA_DRAWENTIRE;
    // Win32 reports the disabled state, not the enabled one, so that test is turned round.
    item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED)
        | (isChecked() ? ODS_CHECKED : 0);
    item.hDC = &dc;
    item.rcItem = {0, 0, width(), height()};
    owner->OnDrawItem(ControlId(this), &item);
}

OwnerDrawDelegate::OwnerDrawDelegate(QWidget* list, bool variable)
    : QStyledItemDelegate(list), list_(list), variable_(variable)
{
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CWnd* owner = OwnerOf(list_);
    if (!owner)
        return;
    // The view uses one painter for many items; saving and restoring keeps the owner's pens, fonts
    // and clipping from leaking into the next one.
    painter->save();
    CDC dc(painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(ControlId(list_));
    item.itemID = static_cast<UINT>(index.row());
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0)
        | ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0);
    item.hDC = &dc;
    QRect r = option.rect;
    // A Win32 rectangle excludes its right and bottom edges, whereas QRect::right() is the last
    // pixel inside. An item at 0 with width 10 gives 10 here, where right() would give 9.
    item.rcItem = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    item.itemData = index.data(Qt::UserRole).value<quintptr>();
    owner->OnDrawItem(ControlId(list_), &item);
    painter->restore();
}

// The owner is asked for the height once per item; the answer is kept in the item under
// Qt::UserRole + 1 and used from then on. A changed height shows only after that role is cleared
// or overwritten.
QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QVariant cached = index.data(Qt::UserRole + 1);
    if (cached.isValid())
        return QSize(option.rect.width(), cached.toInt());
    CWnd* owner = OwnerOf(list_);
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = static_cast<UINT>(ControlId(list_));
    // A list with fixed heights asks about item 0 for each row, one with variable heights about
    // the row itself.
    measure.itemID = static_cast<UINT>(variable_ ? index.row() : 0);
    // The height that stands when there is no owner or the handler leaves it alone.
    measure.itemHeight = 13;
    measure.itemData = index.data(Qt::UserRole).value<quintptr>();
    if (owner)
        owner->OnMeasureItem(ControlId(list_), &measure);
    int height = static_cast<int>(measure.itemHeight);
    // An index gives only a const model, so the cast is needed to store the height.
    const_cast<QAbstractItemModel*>(index.model())->setData(index, height, Qt::UserRole + 1);
    return QSize(static_cast<int>(measure.itemWidth), height);
}

NotifyingSlider::NotifyingSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    auto scroll = [this](UINT code, int pos) {
        CWnd* owner = OwnerOf(this);
        if (!owner)
            return;
        CWnd* self = CWnd::FromWidget(this);
        if (this->orientation() == Qt::Horizontal)
            owner->OnHScroll(code, static_cast<UINT>(pos), self);
        else
            owner->OnVScroll(code, static_cast<UINT>(pos), self);
    };
    // Qt emits actionTriggered after moving sliderPosition() but before value() follows. Reading
    // value() here would report the old position.
    connect(this, &QAbstractSlider::actionTriggered, this, [this, scroll](int action) {
        switch (action) {
        case SliderSingleStepSub: scroll(TB_LINEUP, sliderPosition()); break;
        case SliderSingleStepAdd: scroll(TB_LINEDOWN, sliderPosition()); break;
        case SliderPageStepSub: scroll(TB_PAGEUP, sliderPosition()); break;
        case SliderPageStepAdd: scroll(TB_PAGEDOWN, sliderPosition()); break;
        case SliderToMinimum: scroll(TB_TOP, sliderPosition()); break;
        case SliderToMaximum: scroll(TB_BOTTOM, sliderPosition()); break;
        case SliderMove: scroll(TB_THUMBTRACK, sliderPosition()); break;
        default: break;
        }
    });
    // Letting go sends two messages in Win32 order: the final position, then the end of tracking,
    // which carries no position.
    connect(this, &QAbstractSlider::sliderReleased, this, [this, scroll] {
        scroll(TB_THUMBPOSITION, sliderPosition());
        scroll(TB_ENDTRACK, 0);
    });
}

void NotifyingSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    NMCUSTOMDRAW draw;
    // Sent after Qt has painted the slider, and the result is ignored, so a handler cannot
    // suppress the drawing.
    NotifyOwner(this, NM_CUSTOMDRAW, &draw.hdr);
}

UpDownWidget::UpDownWidget(QWidget* parent, DWORD style) : QWidget(parent), style_(style)
{
    bool horizontal = style & UDS_HORZ;
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        // Holding a button down repeats clicked(), and so Step(). Without focus the arrows leave
        // the keyboard with the buddy.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownWidget::resizeEvent(QResizeEvent*)
{
    if (style_ & UDS_HORZ) {
        down_->setGeometry(0, 0, width() / 2, height());
        // The second button takes what is left after halving, so an odd size leaves no gap: width
        // 17 gives 8 and 9.
        up_->setGeometry(width() / 2, 0, width() - width() / 2, height());
    } else {
        up_->setGeometry(0, 0, width(), height() / 2);
        down_->setGeometry(0, height() / 2, width(), height() - height() / 2);
    }
}

// Asks the owner first, then moves, then reports the new position. With a range of 0 to 10 at
// position 10, a step of +1 gives 11, which becomes 0 with UDS_WRAP and stays 10 without.
void UpDownWidget::Step(int delta)
{
    // a range given upside down steps the other way, as Win32 does
    if (lower_ > upper_)
        delta = -delta;
    NMUPDOWN change;
    change.iPos = pos_;
    change.iDelta = delta;
    // A result other than 0 cancels the step. Otherwise iDelta is read back below, so the handler
    // may also change its size or direction.
    if (NotifyOwner(this, UDN_DELTAPOS, &change.hdr) != 0)
        return;
    int low = std::min(lower_, upper_), high = std::max(lower_, upper_);
    int next = pos_ + change.iDelta;
    if (next > high)
        next = (style_ & UDS_WRAP) ? low : high;
    if (next < low)
        next = (style_ & UDS_WRAP) ? high : low;
    SetPos(next);
    if (CWnd* owner = OwnerOf(this)) {
        CWnd* self = CWnd::FromWidget(this);
        if (style_ & UDS_HORZ)
            owner->OnHScroll(SB_THUMBPOSITION, static_cast<UINT>(pos_), self);
        else
            owner->OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(pos_), self);
    }
}

// Stores the position as given; only Step() keeps to the range. The buddy's text is written only
// with UDS_SETBUDDYINT and only if it is a line edit.
void UpDownWidget::SetPos(int pos)
{
    pos_ = pos;
    if (buddy_ && (style_ & UDS_SETBUDDYINT)) {
        if (auto* edit = qobject_cast<QLineEdit*>(buddy_))
            edit->setText(QString::number(pos_));
    }
}

void UpDownWidget::SetBuddy(QWidget* buddy)
{
    // The old buddy must lose the filter, or its arrow keys would still pass through this object.
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (!buddy_)
        return;
    if (style_ & UDS_ARROWKEYS)
        buddy_->installEventFilter(this);
    // The control takes its width out of the buddy's area, overlapping it by 2 pixels. With
    // UDS_ALIGNRIGHT, a buddy at x 10 of width 50 and a control of width 16, the buddy shrinks to
    // 36 (10 to 45) and the control covers 44 to 59. The control's width must be set beforehand,
    // and each call shrinks the buddy again.
    if (style_ & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        QRect area = buddy_->geometry();
        int w = width();
        if (style_ & UDS_ALIGNRIGHT) {
            buddy_->setGeometry(area.x(), area.y(), area.width() - w + 2, area.height());
            setGeometry(area.right() - w + 1, area.y(), w, area.height());
        } else {
            buddy_->setGeometry(area.x() + w - 2, area.y(), area.width() - w + 2, area.height());
            setGeometry(area.x(), area.y(), w, area.height());
        }
    }
}

bool UpDownWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // The key is consumed, so the buddy does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
