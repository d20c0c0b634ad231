#include "editor/materials/PanelDialog.h"

#include "editor/app/EditorApp.h"

#include <algorithm>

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
    laidOut_ = true;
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
