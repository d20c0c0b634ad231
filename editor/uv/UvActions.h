#pragma once
#include "editor/app/SceneRecords.h"
#include "editor/uv/UvEditState.h"
#include "platform/mfc/Geometry.h"

// UV editing over the scene records: one pass over the UV triangles that the
// texture window shows, doing what an action code asks for every corner.

// The client point of a UV on a texture of W x H at the state's zoom and
// pan; conversions saturate.
CPoint UvToClient(const UvEditState& state, int width, int height, float u, float v);
// Moves one UV to the centre of its texel.
void AlignToPixel(float* uv, int width, int height);

// The objects a UV operation works on: mesh objects of the current material.
bool IsUvObjectShown(const SceneObject& record, const MaterialRecord* currentMaterial);

// One pass of the action `code` with the mouse key flags (MK_SHIFT,
// MK_CONTROL) and Alt, on a texture of W x H; `frame` is the frame codes
// 5 to 9 read and write. Code 1 leaves the cursor index in state.hover.
void RunUvAction(UvEditState& state, SceneObjectTableData& table, const MaterialRecord* currentMaterial,
                 int width, int height, int code, UINT keyFlags, bool altDown, UvSelectionFrame* frame);

// The scale handle (0 none, 1 to 8) near a client point on the frame's screen rectangle.
int ScaleHandleAt(const UvSelectionFrame& frame, CPoint point);
// The hover value of a scale handle: 4, 5, 3, 4, 5, 3, 6, 6.
int ScaleHandleHover(int handle);
