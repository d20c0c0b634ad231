#pragma once
#include "platform/mfc/Dialog.h"

// The splash dialog shown while start-up runs (template 195: bitmap 196,
// no caption). Enter and Escape do not close it.
class CSplashDlg : public CDialog {
public:
    CSplashDlg() : CDialog(195) {}
    void OnOK() override {}
    void OnCancel() override {}
};
