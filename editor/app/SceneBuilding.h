#pragma once

class EditorCore;

// Builds the scene records and attachment rows of the core's mesh at its
// current level of detail: projections from the per-face values, marked
// mapped as EditorCore::MarkMappedProjections marks them, triangles ordered by
// projection, shared material records with their header rows, attachment
// places and directions. The tables must be empty.
void BuildScene(EditorCore& core);
