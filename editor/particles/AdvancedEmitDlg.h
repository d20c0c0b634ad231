#pragma once
#include "platform/mfc/Dialog.h"

// The particle emitter dialog.
class CAdvancedEmitDlg : public CDialog {};

extern CAdvancedEmitDlg g_advancedEmitDlg;
