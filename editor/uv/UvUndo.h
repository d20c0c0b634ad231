#pragma once

class EditorCore;
struct SceneObject;

// The ring of 32 undo snapshots per scene object over the mesh's arrays.

// One undo step: copies what every object's edit may change into the slot
// of the advanced undo counter; later steps can no longer be redone.
void TakeUvUndoSnapshot(EditorCore& core);
// Exchanges the current state with the snapshot of one step back (or
// forward with `redo`); false when there is no such step.
bool SwapUvUndoSnapshot(EditorCore& core, bool redo);
// True when Undo has a step to go back to.
bool CanUndoUv(const EditorCore& core);
// Nothing to undo or redo: after a mesh was released or opened.
void ResetUvUndo(EditorCore& core);
// Frees the buffers of the record's snapshot slots.
void FreeUvUndoHistory(SceneObject& record);
