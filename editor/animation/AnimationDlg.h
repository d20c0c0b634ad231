#pragma once
#include "platform/mfc/Dialog.h"

// The Animation dialog.
class CAnimationDlg : public CDialog {};

extern CAnimationDlg g_animationDlg;
