#pragma once
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

// The "Functions" tool dialog: pixels per metre, the pointer read-out over
// the texture, the preview's far distance, animation time and speed, the
// view's arrow size, overlay alpha and move step, the weld radius and the
// level of detail. It keeps one place for the Meshes mode and one for the
// other modes.
class CFunctionWindow : public CDialog {
public:
    // Reads "zbuffer" and "3d color" into the 3D view.
    CFunctionWindow();

    // The pointer's texel and UV over the texture window.
    void UpdateCursorInfo();
    // The time display and slider from the editor core's animation time.
    void UpdateAnimationTime();
    void ShowPixelsPerMeter(float u, float v);
    void ShowZBufferValue();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDestroy() override;
    void OnMoving(UINT side, RECT* rect) override;
    void OnOK() override {}
    void OnCancel() override {}

    CButton m_shadersAndParticles; // 1117
    CEdit m_alpha;                 // 1213
    CSpinButtonCtrl m_alphaSpin;   // 1214
    CSpinButtonCtrl m_emitterSpin; // 1212
    CEdit m_timeScale;             // 1206
    CSpinButtonCtrl m_timeScaleSpin; // 1207
    CStatic m_timeDisplay;         // 1204
    CSliderCtrl m_timeSlider;      // 1116
    CButton m_animated;            // 1115
    CButton m_lock;                // 1110
    CEdit m_pixelsU;               // 1108
    CEdit m_pixelsV;               // 1109
    CStatic m_zBufferLabel;        // 1113
    CSliderCtrl m_zBufferSlider;   // 1112
    CButton m_centered;            // 1118
    bool initialised = false;
    // True while the top-left corner sits on the texture window's top-right corner.
    bool docked = false;

private:
    void OnPixelsPerMeter();
    void OnLock();
    void OnPixelsUChanged();
    void OnZBufferDraw();
    void OnTimeSliderDraw();
    void OnAnimated();
    void OnTimeScaleDelta(NMHDR* header, LRESULT* result);
    void SetSpeed(float speed);
    void OnEmitterDelta(NMHDR* header, LRESULT* result);
    void OnAlphaChanged();
    void OnMoveStepChanged();
    void OnWeldRadiusChanged();
    void OnWeldCircle();
    void OnLevelButton(int level);
    void OnAutoLevel();

    POINT lastCursor_{-1, -1};
};

extern CFunctionWindow g_functionWindow;
