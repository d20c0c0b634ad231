#pragma once
#include "platform/mfc/Dialog.h"

// The "Functions" tool dialog; it keeps one place for the Meshes mode and
// one for the other modes.
class CFunctionWindow : public CDialog {};

extern CFunctionWindow g_functionWindow;
