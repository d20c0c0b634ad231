#pragma once
#include "platform/mfc/Wnd.h"

#include <array>
#include <string>
#include <vector>

// One collapsible section: its divider bar and the controls below it, down
// to the next divider.
struct DividerSection {
    int top = 0;       // the divider's top in the owner's client area at the layout
    int dividerId = 0; // 0 for the closing section
    int open = 0;
    int height = 0; // next top - top - 15
    std::vector<int> controlIds; // the divider first
    std::string name;
};

// Groups a dialog's controls into sections headed by dividers (controls
// whose text holds "---"), opens and closes them, paints the bars and keeps
// the closed ones in the value "divider closed" of the owner's key.
class DividerPanel {
public:
    static constexpr int kMaxSections = 10;

    DividerPanel() = default;
    // Stores the closed sections of a panel that was laid out.
    ~DividerPanel();
    DividerPanel(const DividerPanel&) = delete;
    DividerPanel& operator=(const DividerPanel&) = delete;

    void Layout(CWnd* owner, const char* keyPath);
    void ToggleSection(int dividerId);
    void Paint(int dividerId, DRAWITEMSTRUCT* item);
    // The section headed by the divider; 0 when none is.
    int FindSection(int dividerId) const;

    int SectionCount() const { return sectionCount_; }
    DividerSection& Section(int index) { return sections_[index]; }
    const DividerSection& Section(int index) const { return sections_[index]; }
    int ContentHeight() const { return contentHeight_; }
    int BorderWidth() const { return borderWidth_; }
    int CaptionHeight() const { return captionHeight_; }
    // Bit i for each closed section i that is remembered.
    DWORD ClosedMask() const;

private:
    CWnd* owner_ = nullptr;
    int sectionCount_ = 0;
    std::string keyPath_;
    int borderWidth_ = 0;
    int captionHeight_ = 0;
    int contentHeight_ = 0;
    std::array<DividerSection, kMaxSections> sections_{};
};
