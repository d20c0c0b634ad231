// The frame's bar state in the registry: one binary value "BarState" in the
// section of the profile, a version byte, the status bar's visibility and the
// toolbars' docking places and visibility.
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/WinApp.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStatusBar>

namespace {
constexpr BYTE BarStateVersion = 1;
constexpr const char* BarStateValue = "BarState";
} // namespace

void CFrameWnd::SaveBarState(const char* profileName) const
{
    CWinApp* app = AfxGetApp();
    if (!app || !MainWindow())
        return;
    QByteArray layout = MainWindow()->saveState(BarStateVersion);
    std::vector<BYTE> data;
    data.push_back(BarStateVersion);
    data.push_back(statusBar_ && statusBar_->GetWidget() && !statusBar_->GetWidget()->isHidden() ? 1 : 0);
    data.insert(data.end(), layout.begin(), layout.end());
    app->WriteProfileBinary(profileName, BarStateValue, data.data(), static_cast<UINT>(data.size()));
}

void CFrameWnd::LoadBarState(const char* profileName)
{
    CWinApp* app = AfxGetApp();
    std::vector<BYTE> data;
    if (!app || !MainWindow() || !app->GetProfileBinary(profileName, BarStateValue, data))
        return;
    // a state of another version or a damaged one keeps the bars as they are
    if (data.size() < 2 || data[0] != BarStateVersion)
        return;
    QByteArray layout(reinterpret_cast<const char*>(data.data() + 2), static_cast<qsizetype>(data.size() - 2));
    if (!MainWindow()->restoreState(layout, BarStateVersion))
        return;
    if (statusBar_ && statusBar_->GetWidget())
        statusBar_->GetWidget()->setVisible(data[1] != 0);
}
