#pragma once
#include "platform/mfc/Dialog.h"

struct EmitterRecord;

// The particle emitter dialog: edits the emitter selected in the emitter window.
class CAdvancedEmitDlg : public CDialog {
public:
    CAdvancedEmitDlg();

    // Shows the record (null: none); the record is current from then on.
    void LoadObjectParticleSystem(EmitterRecord* record);
    // Drops the current emitter when it is the record about to be deleted.
    void ForgetEmitter(const EmitterRecord* record);

    void OnOK() override {}
    void OnCancel() override {}

    EmitterRecord* currentEmitter = nullptr;
};

extern CAdvancedEmitDlg g_advancedEmitDlg;
