#pragma once
#include "platform/mfc/Cursors.h"

#include <cstdint>

// The system arrow cursor and the editor's cursors (IDC_PICK_VERTEX,
// IDC_MOVE_ALL, IDC_SIZE_NWSE, IDC_SIZE_WE, IDC_SIZE_NS, IDC_SIZE_NESW,
// IDC_CROSSHAIR, IDC_ROTATE, IDC_SPARE_CROSSHAIR, in this order), loaded
// at start-up.
extern HCURSOR g_arrowCursor;
extern HCURSOR g_editorCursors[9];

// The stored "visible" value of each framework window, read when it is created.
extern std::int32_t g_objectWindowVisible;
extern std::int32_t g_projectionWindowVisible;
extern std::int32_t g_textureWindowVisible;
extern std::int32_t g_emitterWindowVisible;
extern std::int32_t g_3dViewWindowVisible;
