/*
 * Shows a Win32-style message box with Qt. The flags choose icon, buttons, default button and
 * stacking, the box runs modally, and the clicked button is matched against the same button table
 * to find the Win32 answer.
 */
#include "platform/mfc/QtMessageBoxHost.h"

#include "platform/mfc/Text.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/WindowsForm.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

QMessageBox::Icon IconOf(unsigned flags)
{
    // The icon is a number within a field, not a set of bits: MB_ICONEXCLAMATION (0x30) contains
    // the bits of both the hand (0x10) and the question mark (0x20), so it is masked and compared
    // whole.
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The buttons of the flags with the answer each gives, in Win32's order.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(unsigned flags)
{
    // The button set is likewise a number in the low bits, and a value without a case gets a
    // single OK.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

} // namespace

int QtMessageBoxHost::Show(HWND owner, const std::string& text, const std::string& caption, unsigned flags)
{
    CWnd* window = CWnd::FromHandle(owner);
    // The box belongs to the top-level window even when the owner is a control inside it; without
    // an owner it has no parent.
    QWidget* parent = window && window->GetWidget() ? window->GetWidget()->window() : nullptr;
    QMessageBox box(IconOf(flags), ToQString(caption), ToQString(ShownFormOf(text)), QMessageBox::NoButton, parent);
    // Otherwise Qt guesses the format, and text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (flags & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    KeepAboveTopmostWindows(&box);
    auto buttons = ButtonsOf(flags);
    for (auto [button, answer] : buttons)
        box.addButton(button);
    // The table's order matters here: MB_YESNO with MB_DEFBUTTON2 picks index 1, which is No. A
    // lone OK stays the default whatever the flag says.
    size_t defaultIndex = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex].first);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto [button, answer] : buttons) {
        // The box makes its own button objects, so each table entry is looked up again and
        // compared by pointer.
        if (clicked && clicked == box.button(button))
            return answer;
    }
    // closed without a button: the box's cancelling answer
    return DefaultMessageBoxAnswer(flags);
}
