#pragma once
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>

// The modal "Help" dialog showing one "HelpText" resource. Tool windows do
// not take the focus while it is open.
class CHelpTextDlg : public CDialog {
public:
    // The general help and the beam parameters' help.
    static constexpr UINT kGeneralHelp = 191;
    static constexpr UINT kBeamHelp = 192;

    CHelpTextDlg(UINT resourceNumber, CWnd* owner = nullptr);

    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CEdit m_text;
    std::uint16_t resourceNumber_;
    std::uint32_t savedAutoFocus_ = 0;
};
