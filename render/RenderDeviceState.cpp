#include "render/RenderDeviceState.h"

RenderDeviceState g_renderDevice;
