#pragma once
#include "platform/mfc/Dialog.h"

// The "Browse Images" dialog.
class CBrowseImagesWindow : public CDialog {};

extern CBrowseImagesWindow g_browseImagesWindow;
