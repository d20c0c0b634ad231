#pragma once
#include "editor/resources/Resource.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>

// The modal "Help" dialog showing one "HelpText" resource. Tool windows do
// not take the focus while it is open.
class CHelpTextDlg : public CDialog {
public:
    // The general help and the beam parameters' help.
    static constexpr UINT kGeneralHelp = IDH_GENERAL;
    static constexpr UINT kBeamHelp = IDH_BEAM;

    CHelpTextDlg(UINT resourceNumber, CWnd* owner = nullptr);

    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CEdit m_text;
    std::uint16_t resourceNumber_;
    std::uint32_t savedAutoFocus_ = 0;
};
