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
    // Whether the time slider holds a clip of this length in hundredths.
    static bool CanShowClipLength(float seconds);
    void ShowPixelsPerMeter(float u, float v);
    void ShowZBufferValue();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDestroy() override;
    void OnMoving(UINT side, RECT* rect) override;
    void OnOK() override {}
    void OnCancel() override {}

    CButton m_shadersAndParticles; // IDC_SHADERS_AND_PARTICLES
    CEdit m_alpha;                 // IDC_ALPHA
    CSpinButtonCtrl m_alphaSpin;   // IDC_ALPHA_SPIN
    CSpinButtonCtrl m_emitterSpin; // IDC_EMITTER_SPIN
    CEdit m_timeScale;             // IDC_TIME_SCALE
    CSpinButtonCtrl m_timeScaleSpin; // IDC_TIME_SCALE_SPIN
    CStatic m_timeDisplay;         // IDC_TIME_DISPLAY
    CSliderCtrl m_timeSlider;      // IDC_TIME_SLIDER
    CButton m_animated;            // IDC_ANIMATED
    CButton m_lock;                // IDC_PIXELS_LOCK
    CEdit m_pixelsU;               // IDC_PIXELS_U
    CEdit m_pixelsV;               // IDC_PIXELS_V
    CStatic m_zBufferLabel;        // IDC_ZBUFFER_LABEL
    CSliderCtrl m_zBufferSlider;   // IDC_ZBUFFER_SLIDER
    CButton m_centered;            // IDC_CENTERED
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
