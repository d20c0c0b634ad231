#pragma once
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <string>

// The modal "Directory Settings" dialog: the folders and start-up flags of
// the key "Settings", the background texture and the bone colour scale.
// OK writes the fields back; both directions re-read the key.
class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;

    // Puts a browsed folder into the edit `editId`.
    void BrowseForFolder(int editId, const char* title);
    void OnBackgroundTexture();

    // A value of the key as the editor core reads it, shown in its control;
    // names that are not the dialog's are ignored.
    void ShowSetting(const char* valueName, const std::string& text);
    void ShowFlag(const char* valueName, std::uint32_t value);

protected:
    // Redraws the 3D preview after the exchange.
    virtual void RedrawPreview();

private:
    void WriteSettings();
    // Puts a chosen path into an edit unless it is too long to be stored.
    void PutPath(int editId, const std::string& path);

    CEdit m_texts[9];
    CButton m_flags[3];
    CEdit m_example;
};
