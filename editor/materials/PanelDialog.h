#pragma once
#include "editor/materials/DividerPanel.h"
#include "editor/materials/PanelScroll.h"
#include "platform/mfc/Dialog.h"

#include <span>
#include <vector>

// A tool dialog whose controls stand in collapsible divider sections,
// scrolled when they are taller than its client area.
class CPanelDialog : public CDialog {
public:
    static constexpr int kWheelStep = 40;

    // The window's place is saved under `layoutKey` when it is destroyed.
    CPanelDialog(UINT templateId, const char* layoutKey);

    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnVScroll(UINT code, UINT position, CWnd* bar) override;
    // Each wheel notch scrolls the content by kWheelStep pixels.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // Paints the bar of a divider; other items are the owner's.
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;

    // Re-runs the size handling for the current client size.
    void UpdateLayout();
    // Scrolls a control the keyboard focus came to into view (its rows in
    // client coordinates).
    void RevealRows(int top, int bottom);

    DividerPanel& Panel() { return panel_; }
    const PanelScroll& Scroll() const { return scroll_; }

protected:
    // A click on one of the dividers opens or closes its section.
    void MapDividers(std::span<const int> dividerIds);
    // Groups the controls into sections (closed ones remembered under
    // `keyPath`), names them in order and scrolls them from the top.
    void LayOutPanel(const char* keyPath, std::span<const char* const> sectionNames);
    // From the panel's layout until the window is destroyed.
    bool PanelLaidOut() const { return laidOut_; }

private:
    void OnDivider(int id);

    DividerPanel panel_;
    PanelScroll scroll_;
    const char* layoutKey_;
    std::vector<int> dividerIds_;
    bool laidOut_ = false;
};
