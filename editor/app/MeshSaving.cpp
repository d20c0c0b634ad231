/*
 * Saves the current mesh from the editor's scene records. SaveMesh snapshots each object, writes
 * projections, flags and tangent frames into it, makes its material file present and turns its
 * triangles to file order just for the write. The editor's triangle order returns whatever the
 * outcome, while the other changes to the objects are put back only when the write fails. The
 * snapshots hold pointers into the record table and the mesh, so neither may be reallocated in
 * between.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/EditorMessages.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/FileCopy.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr const char* kVersionString = "1.2";

// True for folders as well as files, which CreateMissingDirectories relies on.
bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

// Each triangle's per-face value becomes its projection; corners of unmapped
// projections lose their UV unless a mapped projection shares the vertex.
void WriteProjections(const SceneObject& record, MeshObjectLevel& lod)
{
    // One entry per vertex, set where a mapped projection uses it. All mapped projections are
    // walked before any UV is cleared, since a later mapped one may share a vertex with an earlier
    // unmapped one.
    std::vector<bool> keepsUv(static_cast<std::size_t>(record.vertexCount), false);
    auto forEachCorner = [&](const ProjectionRecord& projection, auto&& visit) {
        // Cuts the range at the object's face count: first triangle 10 with 5 triangles in an
        // object of 12 faces visits only 10 and 11. Corners naming a vertex beyond vertexCount are
        // skipped, as they would index past keepsUv and the UVs.
        const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, record.faceCount);
        for (int t = projection.firstTriangle; t < end; ++t)
            for (int k = 0; k < 3; ++k)
                if (record.triangles[3 * t + k] < record.vertexCount)
                    visit(record.triangles[3 * t + k]);
    };
    for (int p = 0; p < record.projectionCount; ++p)
        if (record.projections[p].flags & kProjectionMapped)
            forEachCorner(record.projections[p], [&](int vertex) { keepsUv[vertex] = true; });

    for (int p = 0; p < record.projectionCount; ++p) {
        const ProjectionRecord& projection = record.projections[p];
        const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, record.faceCount);
        for (int t = projection.firstTriangle; t < end; ++t) {
            // Projections cover triangles in the editor's order, but the values are stored in file
            // order, so fileIndex translates: if triangle 4 has fileIndex 9, its projection number
            // goes to faceValues[9].
            const std::uint32_t fileIndex = record.faces[t].fileIndex;
            if (fileIndex < lod.faceValues.size())
                lod.faceValues[fileIndex] = static_cast<std::uint16_t>(p);
        }
        if (!(projection.flags & kProjectionMapped) && record.uvs) {
            forEachCorner(projection, [&](int vertex) {
                if (!keepsUv[vertex])
                    record.uvs[2 * vertex] = record.uvs[2 * vertex + 1] = kUnmappedUv;
            });
        }
    }
}

// What a save changes in a record and its object, put back when the write
// fails.
struct KeptObject {
    SceneObject* record;
    // Kept because the save sets kSceneShown in the record.
    std::uint16_t recordFlags;
    int object;
    std::uint32_t objectFlags;
    MeshObjectLevel* lod;
    DefaultInitVector<MeshTexCoord> texCoords;
    DefaultInitVector<std::uint16_t> faceValues;
    DefaultInitVector<TangentFrame> tangentFrames;
    int listPlace; // in the object's type list, from its head
};

// Each object's place in its type list, counted from the list's head.
std::vector<int> TypeListPlaces(const Mesh& mesh)
{
    // Objects found in no list keep place 0. A list running 5, 2, 7 gives places[5] = 0, places[2]
    // = 1 and places[7] = 2; the bound on place ends the walk even if a list should loop.
    const int count = mesh.GetObjectCount();
    std::vector<int> places(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (int type = 0; type < kMeshTypeClassCount; ++type) {
        int place = 0;
        for (int o = mesh.GetFirstOfType(type); o >= 0 && place < count; o = mesh.GetNextOfType(o))
            places[static_cast<std::size_t>(o)] = place++;
    }
    return places;
}

// A changed object goes back to the head of its type list: the deepest
// first, so that the objects stand in their lists as before the save.
void PutBack(EditorCore& core, std::vector<KeptObject>& kept)
{
    // With A and B taken from a list A, B, C, putting back B gives B, C and then A gives A, B, C;
    // the other way round they would end up swapped.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptObject& a, const KeptObject& b) { return a.listPlace > b.listPlace; });
    for (KeptObject& before : kept) {
        // in place: the scene records point into the UVs
        std::copy(before.texCoords.begin(), before.texCoords.end(), before.lod->texCoords.begin());
        std::copy(before.faceValues.begin(), before.faceValues.end(), before.lod->faceValues.begin());
        // Replaced whole, whatever size the rebuilt frames have. The move uses up the snapshot, so
        // PutBack can run only once on it.
        before.lod->tangentFrames = std::move(before.tangentFrames);
        before.record->flags = before.recordFlags;
        // Setting flags moves the object within its list, so one whose flags already match is left
        // where it stands.
        if (core.mesh->GetObjectFlags(before.object) != before.objectFlags)
            core.SetMeshObjectFlags(before.object, before.objectFlags);
    }
}

// The object's triangles back in file order; returns the editor's order.
DefaultInitVector<MeshTriangle> PutTrianglesInFileOrder(const SceneObject& record, MeshObjectLevel& lod)
{
    // A full copy is needed as the source, because writing within one array would overwrite
    // triangles not yet moved. If faces[0].fileIndex is 2, the editor's triangle 0 lands in
    // lod.faces[2].
    DefaultInitVector<MeshTriangle> editorOrder = lod.faces;
    for (int t = 0; t < record.faceCount && t < static_cast<int>(editorOrder.size()); ++t)
        if (record.faces[t].fileIndex < lod.faces.size())
            lod.faces[record.faces[t].fileIndex] = editorOrder[t];
    return editorOrder;
}

// Puts the material's file where the mesh looks for it, copied from the
// material folder; warns once per source that is missing or cannot be copied.
void MakeMaterialFilePresent(const EditorCore& core, const MaterialRecord& material, std::set<std::string>& warned)
{
    const std::string& key = material.materialName;
    if (key.empty()) // not read from a material file
        return;
    const std::string source = core.materialFolder + "\\" + key + ".mtl";
    const std::size_t slash = key.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash);
    const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);

    std::string target;
    const std::string brushes = Lower(core.brushesFolder);
    // Lowered along with the brushes folder so that the search below ignores case; the file name
    // itself keeps its case.
    folder = brushes.empty() ? folder : Lower(folder);
    if (!brushes.empty() && folder.find(brushes) != std::string::npos) {
        // With brushes folder "Brushes" and key "brushes\stone\wall", folder is "brushes\stone",
        // rest becomes "stone" and the target is stone\wall.mtl under the material folder.
        std::string rest = folder.substr(std::min(brushes.size(), folder.size()));
        while (!rest.empty() && rest.front() == '\\')
            rest.erase(0, 1);
        target = core.materialFolder + "\\" + (rest.empty() ? "" : rest + "\\") + name + ".mtl";
    } else {
        // Outside the brushes folder the key's own folder is used without the material folder in
        // front, so a relative key resolves against the current directory.
        target = (folder.empty() ? "" : folder + "\\") + name + ".mtl";
    }
    // A file already there is kept, even if the source differs.
    if (PathExists(target))
        return;
    if (!PathExists(source)) {
        // insert reports true only for a new entry, so objects sharing a material raise one box
        // per save.
        if (warned.insert(source).second)
            ShowEditorWarning("Material <" + PathAsOnDisk(source) + "> not found");
        return;
    }
    EditorCore::CreateMissingDirectories(target.c_str());
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
        if (warned.insert(source).second)
            ShowEditorWarning("Material <" + PathAsOnDisk(source) + "> could not be copied to " +
                              PathAsOnDisk(target));
        return;
    }
    // CopyFileA carries the source's attributes over, so a read-only source would leave a
    // read-only copy.
    EditorCore::SetFileReadOnly(target.c_str(), false);
}

} // namespace

// A null path saves to the mesh's own path and leaves the recent-file list alone. False means no
// mesh, a read-only target or a failed write.
bool EditorCore::SaveMesh(const char* path)
{
    if (!mesh)
        return false;
    // as the disk names it: the boxes and the writer's log lines name it so
    const std::string target = PathAsOnDisk(path ? path : mesh->GetPath());
    if (IsFileReadOnly(target.c_str())) {
        ShowEditorBox("Mesh file \"" + target + "\" is read-only. You should check-out it", "Dravolinth2000",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    const int level = currentLevelOfDetail;
    std::set<std::string> warned;
    std::vector<std::pair<MeshObjectLevel*, DefaultInitVector<MeshTriangle>>> editorOrders;
    std::vector<KeptObject> kept;
    // Taken before the loop, whose flag changes reorder the lists.
    const std::vector<int> listPlaces = TypeListPlaces(*mesh);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        if (record.flags & kSceneHeaderRow)
            continue;
        const int object = record.meshObjectIndex;
        MeshObjectLevel& lod = mesh->Object(level, object);
        // The snapshot must precede WriteProjections, which overwrites UVs and face values.
        kept.push_back({&record, record.flags, object, mesh->GetObjectFlags(object), &lod, lod.texCoords,
                        lod.faceValues, lod.tangentFrames, listPlaces[static_cast<std::size_t>(object)]});
        WriteProjections(record, lod);
        record.flags |= kSceneShown;
        if (record.objectFlags != mesh->GetObjectFlags(object))
            SetMeshObjectFlags(object, record.objectFlags);
        // Runs after the UVs are settled and before the triangles leave the editor's order.
        mesh->BuildTangentFrames(level, object);
        if (record.material)
            MakeMaterialFilePresent(*this, *record.material, warned);
        editorOrders.emplace_back(&lod, PutTrianglesInFileOrder(record, lod));
    }
    RepaintObjectWindow();
    mesh->AddLodString(level, kVersionString);
    std::string failure;
    const bool written = mesh->Save(level, target.c_str(), &failure);
    // Comes before the result is tested, so that success and failure both give the editor its
    // order back.
    for (auto& [lod, triangles] : editorOrders)
        std::copy(triangles.begin(), triangles.end(), lod->faces.begin());

    if (!written) {
        PutBack(*this, kept);
        ShowEditorError("Mesh file \"" + target + "\" could not be written: " + failure);
        return false;
    }
    // Cleared only once the file is written; after a failure the mesh still counts as changed if
    // it did before.
    meshChanged = 0;
    if (path)
        AddRecentFile(path);
    return true;
}

void EditorCore::CreateMissingDirectories(const char* path)
{
    const std::string text = path;
    const std::size_t last = text.rfind('\\');
    if (last == std::string::npos || PathExists(text.substr(0, last)))
        return;
    // Each prefix ending before a backslash is made in turn, parents first: "C:\a\b\f.mtl" tries
    // "C:", "C:\a" and "C:\a\b", never the last part. A leading backslash gives an empty prefix,
    // which is skipped. Failures are not reported here; the copy that follows fails instead.
    for (std::size_t slash = text.find('\\'); slash != std::string::npos; slash = text.find('\\', slash + 1)) {
        const std::string folder = text.substr(0, slash);
        if (!folder.empty() && !PathExists(folder))
            CreateDirectoryA(folder.c_str(), nullptr);
    }
}
