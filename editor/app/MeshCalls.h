#pragma once
#include <string>

class EditorCore;
class Material;
struct MaterialRecord;

// The opening and saving of a mesh call into the tool windows and the
// other editor folders through these, kept here in one place.

// Adds the path to the application's recent-file list.
void AddRecentFile(const char* path);

// Empties the deformed-vertex cache when a mesh is released.
void ClearDeformedVertices();

// A shown browse window ends as its Cancel ends it, taking back what it
// tried on the current object and material: before another object becomes
// current, before a save question, and while the material records it
// writes into are still there.
void CancelBrowseWindow();

// Particle systems of attachment rows.
void LoadAttachmentParticleSystem(EditorCore& core, int attachment);
// Names the row's system and stores the name in its mesh object.
void NameAttachmentParticleSystem(EditorCore& core, int attachment, const std::string& name);

// Window refreshes.
void ClearProjectionRemapVectors();
void ClearPendingCylinderMapping();
void UpdateObjectWindowScrollBar();
void RepaintObjectWindow();
void RefreshEmitterWindow();
void FillAnimationTree();
void UpdateFunctionWindowAnimationTime();
void UpdateEmitterArrows();
void SetFirstStandardView();
void ShowFaceCount();
// The projection, texture, material, shader and 3D windows of no mesh.
void ShowNoMesh();
