#pragma once
#include "platform/win32/MessageBox.h"

// Message boxes as real dialogs: a QMessageBox with the exact text, caption,
// icon and buttons of the flags, application-modal, over the owner window.
class QtMessageBoxHost : public MessageBoxHost {
public:
    int Show(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override;
};
