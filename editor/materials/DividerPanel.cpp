/*
 * Groups a dialog's controls into sections by their vertical position, then hides or shows one
 * section's controls and shifts the sections below it by a fixed height. Layout has to run first:
 * it fills the section table, reads the mask of closed sections from the registry and applies it
 * through ToggleSection. Later toggles reuse the heights measured there, and the destructor writes
 * the mask back under the same key.
 */
#include "editor/materials/DividerPanel.h"

#include "editor/uv/ObjectWindow.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WindowStyles.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int kLastControlId = 32767; // ids below this are controls
constexpr int kClosingTop = 32767;
constexpr int kSectionGap = 15;
constexpr const char* kClosedValue = "divider closed";

// The owner's control ids in ascending order, each once.
std::vector<int> ControlIds(CWnd* owner)
{
    std::vector<int> ids;
    for (QWidget* child : owner->GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->property("ctrlId").isValid())
            continue; // the window's own scroll bars
        const int id = ControlId(child);
        if (id >= 0 && id < kLastControlId)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    // A repeated id would stay twice in a section's list, and a toggle above it would move the
    // same control by the delta twice.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A control's rectangle in the owner's client coordinates.
RECT ClientRectOf(CWnd* owner, CWnd* control)
{
    RECT rect;
    control->GetWindowRect(&rect);
    owner->ScreenToClient(&rect);
    return rect;
}

} // namespace

DividerPanel::~DividerPanel()
{
    // Empty when no layout ran or it was given no key path; nothing is stored then.
    if (keyPath_.empty())
        return;
    RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, keyPath_.c_str()))
        return;
    const DWORD mask = ClosedMask();
    key.SetDword(kClosedValue, &mask);
}

DWORD DividerPanel::ClosedMask() const
{
    DWORD mask = 0;
    // Leaves out the closing section and the last divider's section: with three dividers the count
    // is 4, so only bits 0 and 1 can be set.
    for (int i = 0; i <= sectionCount_ - 3; ++i)
        if (!sections_[i].open)
            mask |= 1u << i;
    return mask;
}

void DividerPanel::Layout(CWnd* owner, const char* keyPath)
{
    owner_ = owner;
    keyPath_ = keyPath ? keyPath : "";
    RECT client;
    owner->GetClientRect(&client);
    contentHeight_ = client.bottom - client.top;
    const bool sizing = owner->GetStyle() & WS_THICKFRAME;
    borderWidth_ = sizing ? 4 : 3;
    captionHeight_ = sizing ? 20 : 19;

    // dividers by id; past the ninth, each overwrites the tenth slot
    sectionCount_ = 0;
    sections_ = {};
    const std::vector<int> ids = ControlIds(owner);
    for (int id : ids) {
        CWnd* control = owner->GetDlgItem(id);
        if (!control || control->GetWindowText().find("---") == std::string::npos)
            continue;
        DividerSection& section = sections_[std::min(sectionCount_, kMaxSections - 1)];
        section = {};
        section.top = ClientRectOf(owner, control).top;
        section.dividerId = id;
        section.open = 1;
        sectionCount_ = std::min(sectionCount_ + 1, kMaxSections - 1);
    }
    // The count is at most 9 here, so the closing section still fits in the ten slots; its top
    // sorts it last and bounds the last divider's section.
    DividerSection& closing = sections_[sectionCount_];
    closing = {};
    closing.top = kClosingTop;
    ++sectionCount_;

    std::sort(sections_.begin(), sections_.begin() + sectionCount_,
              [](const DividerSection& a, const DividerSection& b) { return a.top < b.top; });
    // The gap keeps the bar itself visible: tops of 10 and 100 give a height of 75, so closing the
    // section brings the next divider up to 25.
    for (int i = 0; i + 1 < sectionCount_; ++i)
        sections_[i].height = sections_[i + 1].top - sections_[i].top - kSectionGap;

    for (int i = 0; i + 1 < sectionCount_; ++i) {
        DividerSection& section = sections_[i];
        section.controlIds = {section.dividerId};
        for (int id : ids) {
            CWnd* control = owner->GetDlgItem(id);
            const int top = ClientRectOf(owner, control).top;
            // The strict comparison with the section's own top keeps the divider, already first in
            // the list, from being added again.
            if (top > section.top && top < sections_[i + 1].top)
                section.controlIds.push_back(id);
        }
    }

    RegistryKey key;
    DWORD closed = 0;
    if (key.Create(HKEY_CURRENT_USER, keyPath_.c_str()))
        key.QueryValue(kClosedValue, &closed, sizeof closed);
    key.Close();
    // Sections start open, so one toggle closes each marked one; a mask of 5 closes sections 0 and
    // 2. Without the key the mask stays 0.
    for (int i = 0; i <= sectionCount_ - 3; ++i)
        if (closed & (1u << i))
            ToggleSection(sections_[i].dividerId);
}

int DividerPanel::FindSection(int dividerId) const
{
    for (int i = 0; i < sectionCount_; ++i)
        if (sections_[i].dividerId == dividerId)
            return i;
    return 0;
}

void DividerPanel::ToggleSection(int dividerId)
{
    if (!owner_ || sectionCount_ < 2)
        return;
    const int k = FindSection(dividerId);
    DividerSection& toggled = sections_[k];
    toggled.open = !toggled.open;
    const int delta = toggled.open ? toggled.height : -toggled.height;
    // The section's own controls keep their places and only change visibility; those of later
    // sections move even while hidden, so they are in the right place when reopened.
    for (int j = k; j < sectionCount_; ++j) {
        for (int id : sections_[j].controlIds) {
            CWnd* control = owner_->GetDlgItem(id);
            if (!control)
                continue;
            if (j == k) {
                if (id == toggled.dividerId)
                    contentHeight_ += delta;
                else
                    control->ShowWindow(toggled.open ? SW_SHOW : SW_HIDE);
                continue;
            }
            const RECT rect = ClientRectOf(owner_, control);
            control->MoveWindow(rect.left, rect.top + delta, rect.right - rect.left, rect.bottom - rect.top, FALSE);
        }
    }
    owner_->Invalidate(FALSE);
}

void DividerPanel::Paint(int dividerId, DRAWITEMSTRUCT* item)
{
    const DividerSection& section = sections_[FindSection(dividerId)];
    CDC* dc = CDC::FromHandle(item->hDC);
    RECT rect = item->rcItem;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    dc->FillSolidRect(rect, shadow);
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(rect, &black);
    dc->SetBkColor(shadow);
    CFont font;
    font.CreateFont(10, "MS Sans Serif");
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(g_objectWindow.txtcolor);
    dc->DrawText(section.name, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->TextOut(3, 1, section.open ? "-" : "+");
    // The font is local, so the old one has to be selected again before it is destroyed.
    dc->SelectObject(previous);
}
