/*
 * Gives a tool dialog collapsible sections and vertical scrolling by joining a DividerPanel, which
 * knows the content height, with a PanelScroll, which moves the content. A derived class maps its
 * dividers first and calls LayOutPanel once its controls exist; until then size changes are
 * ignored. Opening or closing a section and resizing both end in OnSize, which computes the scroll
 * range anew and returns to the top.
 */
#include "editor/materials/PanelDialog.h"

#include "editor/app/EditorApp.h"

#include <QFocusEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Tab, Shift+Tab or a mnemonic that moves the focus onto a control scrolled
// out of the client area scrolls it back in.
class FocusRevealer : public QObject {
public:
    // The dialog's widget is the parent, so Qt deletes the filter along with it.
    FocusRevealer(CPanelDialog& dialog) : QObject(dialog.GetWidget()), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        // Other reasons, such as a mouse click, do not scroll, so the content stays still under
        // the pointer. The filter returns false throughout, so the control still receives its
        // event.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        // mapTo also works for nested controls; the result is negative for one scrolled off above.
        const int top = control->mapTo(dialog_.GetWidget(), QPoint(0, 0)).y();
        dialog_.RevealRows(top, top + control->height());
        return false;
    }

private:
    CPanelDialog& dialog_;
};

void RevealFocusedControls(CPanelDialog& dialog)
{
    auto* revealer = new FocusRevealer(dialog);
    // findChildren goes through all levels but sees only widgets that exist now, so controls
    // created later are not watched.
    for (QWidget* control : dialog.GetWidget()->findChildren<QWidget*>())
        control->installEventFilter(revealer);
}

} // namespace

// Only the pointer to the key is kept, so the string must outlive the dialog, as a literal does.
CPanelDialog::CPanelDialog(UINT templateId, const char* layoutKey) : CDialog(templateId), layoutKey_(layoutKey) {}

void CPanelDialog::MapDividers(std::span<const int> dividerIds)
{
    dividerIds_.assign(dividerIds.begin(), dividerIds.end());
    for (int id : dividerIds_)
        MapControl(BN_CLICKED, static_cast<UINT>(id), [this, id] { OnDivider(id); });
}

void CPanelDialog::LayOutPanel(const char* keyPath, std::span<const char* const> sectionNames)
{
    panel_.Layout(this, keyPath);
    for (std::size_t i = 0; i < sectionNames.size(); ++i)
        panel_.Section(static_cast<int>(i)).name = sectionNames[i];
    // Must precede UpdateLayout, because OnSize does nothing until it is set.
    laidOut_ = true;
    RevealFocusedControls(*this);
    UpdateLayout();
}

void CPanelDialog::OnDestroy()
{
    CDialog::OnDestroy();
    laidOut_ = false;
    RECT rect;
    GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, 1, layoutKey_);
}

void CPanelDialog::UpdateLayout()
{
    RECT client;
    GetClientRect(&client);
    OnSize(0, client.right - client.left, client.bottom - client.top);
}

void CPanelDialog::RevealRows(int top, int bottom)
{
    RECT client;
    GetClientRect(&client);
    scroll_.Reveal(*this, top, bottom, client.bottom - client.top);
}

void CPanelDialog::OnSize(UINT, int, int cy)
{
    if (laidOut_)
        scroll_.Resize(*this, panel_.ContentHeight(), cy);
}

void CPanelDialog::OnVScroll(UINT code, UINT position, CWnd* bar)
{
    scroll_.Scroll(*this, code, position, bar);
}

BOOL CPanelDialog::OnMouseWheel(UINT, short delta, CPoint)
{
    // Division drops partial notches: a delta of 60 scrolls nothing, and -240 gives -2, which
    // moves 80 pixels down. The position is held at 0 before the cast, as a negative one would
    // become a huge unsigned value.
    const int notches = delta / 120;
    if (notches != 0) {
        const int position = std::max(0, scroll_.Position() - notches * kWheelStep);
        scroll_.Scroll(*this, SB_THUMBTRACK, static_cast<UINT>(position), nullptr);
    }
    return TRUE;
}

void CPanelDialog::OnDivider(int id)
{
    panel_.ToggleSection(id);
    UpdateLayout();
}

void CPanelDialog::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (std::ranges::find(dividerIds_, id) != dividerIds_.end())
        panel_.Paint(id, item);
}
