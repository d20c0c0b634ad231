#pragma once
#include "platform/mfc/Messages.h"

#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QWidget>

class QToolButton;

// Sends a control notification to the window that holds `control`.
// Returns the handler's result (0 when nobody answered).
LRESULT NotifyOwner(QWidget* control, int code, NMHDR* header = nullptr);
int ControlId(const QWidget* control);
void SetControlId(QWidget* control, int id);

// A push button that its owner draws (BS_OWNERDRAW): paints through the
// owner's draw-item handler.
class OwnerDrawButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Rows of an owner-drawn list box: measured and drawn by the owner.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QWidget* list, bool variable);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* list_;
    bool variable_;
};

// A slider that reports each of its paints (NM_CUSTOMDRAW) and its scroll
// codes (WM_HSCROLL / WM_VSCROLL) to its owner.
class NotifyingSlider : public QSlider {
public:
    NotifyingSlider(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Up-down control: two step buttons. Each step asks the owner first
// (UDN_DELTAPOS, a non-zero answer refuses it), then moves the position
// within the range, writes it into the buddy when asked, and reports the
// scroll code to the owner.
class UpDownWidget : public QWidget {
public:
    UpDownWidget(QWidget* parent, DWORD style);
    void Step(int delta);
    void SetRange(int lower, int upper) { lower_ = lower; upper_ = upper; }
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }
    void SetPos(int pos);
    int Pos() const { return pos_; }
    void SetBuddy(QWidget* buddy);
    QWidget* Buddy() const { return buddy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DWORD style_;
    // Win32's range until one is set: the up arrow proposes -1
    int lower_ = 100;
    int upper_ = 0;
    int pos_ = 0;
    QWidget* buddy_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
};
