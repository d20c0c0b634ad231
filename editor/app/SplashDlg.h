#pragma once
#include "editor/resources/Resource.h"
#include "platform/mfc/Dialog.h"

// The splash dialog shown while start-up runs (template 195: bitmap 196,
// no caption). Enter and Escape do not close it.
class CSplashDlg : public CDialog {
public:
    CSplashDlg() : CDialog(IDD_SPLASH) {}
    void OnOK() override {}
    void OnCancel() override {}
};
