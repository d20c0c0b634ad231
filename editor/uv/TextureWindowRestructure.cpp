// The texture window's structural edits: breaking and welding the selected
// vertices, joining projections and making a projection of the selection.
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/MeshObjectRebuild.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionJoin.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/VertexBreak.h"
#include "editor/uv/VertexWeld.h"
#include "platform/win32/MessageBox.h"
#include "render/Mesh.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceState.h"

#include <string>

namespace {

// No preview frame is drawn while vertices are inserted or removed; the
// device's active flag comes back as it was found, so a hidden preview stays
// hidden.
class PreviewPause {
public:
    // The flag is read in the initialiser, before the body clears it; reading it afterwards would
    // lose the state that the destructor has to put back.
    PreviewPause() : wasActive_(g_renderDevice.active != 0) { rdSetActive(false); }
    ~PreviewPause() { rdSetActive(wasActive_); }
    PreviewPause(const PreviewPause&) = delete;
    PreviewPause& operator=(const PreviewPause&) = delete;

private:
    bool wasActive_;
};

// Finds the mesh level behind a record, or null when either side cannot be edited. Equal vertex
// counts are required because the callers edit the record and the level together, and arrays of
// different lengths would no longer match index for index.
MeshObjectLevel* LodOf(const SceneObject& record)
{
    Mesh* mesh = g_editorCore.mesh;
    if ((record.flags & kSceneHeaderRow) || !mesh || record.meshObjectIndex < 0 ||
        record.meshObjectIndex >= mesh->GetObjectCount() || !record.triangles || !record.faces ||
        !record.vertexMarks)
        return nullptr;
    MeshObjectLevel& lod = mesh->Object(g_editorCore.currentLevelOfDetail, record.meshObjectIndex);
    return lod.vertexCount == record.vertexCount ? &lod : nullptr;
}

// A non-null result has already passed LodOf, which is why the callers dereference *LodOf(*record)
// without testing it again.
SceneObject* CurrentObject()
{
    const int index = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || index < 0 || index >= SceneObjectTable.count)
        return nullptr;
    SceneObject& record = SceneObjectTable.records[index];
    return LodOf(record) ? &record : nullptr;
}

void Rebuild(const SceneObject& record)
{
    RebuildMeshObject(*g_editorCore.mesh, g_editorCore.currentLevelOfDetail, record.meshObjectIndex);
}

// False, after telling so, when breaking would give the object more vertices than its indices reach.
bool BreakFits(const SceneObject& record)
{
    // The sum may equal the limit. CountBreakCopies gives the number of added vertices in advance,
    // so the refusal comes before anything in the object has changed.
    if (record.vertexCount + CountBreakCopies(record) <= kMaxObjectVertices)
        return true;
    const std::string text = "Breaking would give object \"" + record.name + "\" more than 65535 vertices !";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONSTOP | MB_SYSTEMMODAL);
    return false;
}

} // namespace

bool CTextureWindow::BreakSelectedVertices(bool merge, bool keepSelection)
{
    if (merge) {
        SceneObject* record = CurrentObject();
        if (!record)
            return false;
        bool merged = false;
        bool agreed = false;
        {
            // The inner scope ends the pause before Rebuild, so the preview has its old active
            // state back by then. The two results are separate: merged decides whether the mesh is
            // rebuilt, agreed is what the caller gets.
            PreviewPause pause;
            agreed = MergeObjectVertices(*record, *LodOf(*record), &merged);
        }
        if (merged)
            Rebuild(*record);
        Invalidate(FALSE);
        return agreed;
    }
    // Every editable object is checked before the first one is broken. With check and break in one
    // loop, a refusal at the third object would leave the first two already changed.
    for (int i = 0; i < SceneObjectTable.count; ++i)
        if (LodOf(SceneObjectTable.records[i]) && !BreakFits(SceneObjectTable.records[i]))
            return false;
    {
        PreviewPause pause;
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            SceneObject& record = SceneObjectTable.records[i];
            // Rebuilds only the objects for which BreakObjectVertices reports true; here the
            // rebuilds run inside the pause, which covers the whole loop.
            if (MeshObjectLevel* lod = LodOf(record); lod && BreakObjectVertices(record, *lod, keepSelection))
                Rebuild(record);
        }
    }
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    Invalidate(FALSE);
    return true;
}

void CTextureWindow::WeldSelectedVertices(float radius)
{
    SceneObject* record = CurrentObject();
    if (!record)
        return;
    bool merged = false;
    {
        PreviewPause pause;
        merged = WeldObjectVertices(*record, *LodOf(*record), radius);
    }
    // The mesh is rebuilt only after a real merge, while the projection window and the drawing are
    // refreshed either way.
    if (merged)
        Rebuild(*record);
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    Invalidate(FALSE);
}

void CTextureWindow::JoinSelectedProjections()
{
    SceneObject* record = CurrentObject();
    if (!record)
        return;
    TakeUndoSnapshot();
    if (!JoinObjectProjections(*record, *LodOf(*record)))
        return;
    Rebuild(*record);
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    Invalidate(FALSE);
}

void CTextureWindow::CreateProjectionFromSelection()
{
    SceneObject* record = CurrentObject();
    // The order of the tests matters: an object without a marked triangle returns silently before
    // BreakFits can show its message, and a refusal comes before the snapshot, so it adds no undo
    // step.
    if (!record || record->faceCount == 0 || !HasMarkedTriangle(*record) || !BreakFits(*record))
        return;
    TakeUndoSnapshot();
    {
        PreviewPause pause;
        CreateObjectProjection(*record, *LodOf(*record));
    }
    Rebuild(*record);
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    Invalidate(FALSE);
}
