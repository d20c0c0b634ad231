#pragma once
#include "platform/mfc/Wnd.h"

#include <string>

// The "Particle Systems" tool window: the systems of the attachment points
// and their emitters, one row each. It holds the editor's selected system
// and emitter.
class CEmitterWindow : public CWnd {
public:
    CEmitterWindow();

    // Recounts the rows and resets the selection; with selectFirstEmitter
    // the selected system's first emitter is selected and shown.
    void Refresh(bool keepSystem, bool selectFirstEmitter);

    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CWnd* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnDestroy() override;

    std::int32_t maxScroll = 0;
    std::int32_t fullRows = 0;
    std::int32_t visibleRows = 0;
    std::int32_t rowCount = 0;
    std::int32_t selectedRow = 0;
    std::int32_t scrollPosition = 0;
    std::int32_t rowHeight = 20;
    std::int32_t windowWidth = 0;
    std::int32_t selectedSystem = 0;
    std::int32_t selectedEmitter = 0;

private:
    // Rows that fit, the largest scroll position and the scroll bar's page.
    void UpdateRowCounts();
    void ScrollTo(int position);
    void DrawRow(CDC& dc, CDC& picture, int index, int clientWidth);
};

extern CEmitterWindow g_emitterWindow;
