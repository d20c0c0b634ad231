#include "editor/particles/AdvancedEmitDlg.h"

#include "editor/particles/EmitterRecord.h"

namespace {

constexpr UINT kAdvancedEmitTemplate = 166;

void ForgetDeletedEmitter(const EmitterRecord* record) { g_advancedEmitDlg.ForgetEmitter(record); }

} // namespace

CAdvancedEmitDlg::CAdvancedEmitDlg() : CDialog(kAdvancedEmitTemplate)
{
    SetEmitterDeletionObserver(ForgetDeletedEmitter);
}

void CAdvancedEmitDlg::LoadObjectParticleSystem(EmitterRecord* record)
{
    currentEmitter = record;
}

void CAdvancedEmitDlg::ForgetEmitter(const EmitterRecord* record)
{
    if (currentEmitter == record)
        LoadObjectParticleSystem(nullptr);
}
