/*
 * Works on the rows of the scene table once they exist: picks the current material from the
 * selected row, sorts the rows, recomputes which projections are mapped, swaps runtime materials
 * and fills material header rows. Header rows and sorting depend on each other, since the keys and
 * names written for a header bring it before its objects when the rows are compared. Loops over
 * the table stop at its count, so a row takes part only once it is counted.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/win32/StringCompare.h"
#include "render/Material.h"
#include "render/Mesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Compares a.sortKey + a.name with b.sortKey + b.name, folded to lower case.
int CompareKeyAndName(const SceneObject& a, const SceneObject& b)
{
    const std::size_t aSize = a.sortKey.size() + a.name.size();
    const std::size_t bSize = b.sortKey.size() + b.name.size();
    // Reads key and name as if joined, without building the string; the unsigned cast puts bytes
    // above 127 after ASCII.
    auto at = [](const SceneObject& o, std::size_t i) {
        return static_cast<unsigned char>(
            AsciiToLower(i < o.sortKey.size() ? o.sortKey[i] : o.name[i - o.sortKey.size()]));
    };
    for (std::size_t i = 0; i < aSize && i < bSize; ++i) {
        const int ca = at(a, i), cb = at(b, i);
        if (ca != cb)
            return ca - cb;
    }
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

// Per vertex: 1 when it has a UV.
std::vector<std::uint8_t> VerticesWithUv(const SceneObject& object)
{
    std::vector<std::uint8_t> withUv(static_cast<std::size_t>(std::max(object.vertexCount, 0)));
    for (std::size_t v = 0; v < withUv.size(); ++v)
        withUv[v] = !IsUnmappedUv(object.uvs[2 * v], object.uvs[2 * v + 1]);
    return withUv;
}

// True when every corner of the projection's triangles has a UV.
bool ProjectionIsMapped(const SceneObject& object, const ProjectionRecord& projection,
                        const std::vector<std::uint8_t>& withUv)
{
    // Cut off at faceCount: first 2 and count 3 with 4 faces check triangles 2 and 3. A projection
    // without triangles counts as mapped.
    const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, object.faceCount);
    for (int t = static_cast<int>(projection.firstTriangle); t < end; ++t)
        for (int k = 0; k < 3; ++k) {
            const std::size_t vertex = object.triangles[3 * t + k];
            if (vertex >= withUv.size() || !withUv[vertex])
                return false;
        }
    return true;
}

} // namespace

void EditorCore::SelectCurrentObject()
{
    const int index = g_objectWindow.currentRow;
    // Cleared first, so a row out of range or a header row leaves no current material and the
    // editors disabled.
    g_currentMaterial = nullptr;
    if (SceneObjectTable.records && index >= 0 && index < SceneObjectTable.count) {
        const SceneObject& object = SceneObjectTable.records[index];
        if (object.flags & kSceneObjectRow)
            g_currentMaterial = object.material;
    }
    // a shown browse window keeps the editors disabled until it ends
    const BOOL enable = g_currentMaterial && !g_browseImagesWindow.IsWindowVisible() ? TRUE : FALSE;
    g_materialWindow.EnableWindow(enable);
    g_shaderWindow.EnableWindow(enable);
    g_materialWindow.UpdateFromMaterial();
    g_shaderWindow.FillStageList();
    g_materialWindow.material = g_currentMaterial;
    g_materialWindow.SelectTextureSlot();
    g_3dViewWindow.RenderFrame();
}

void EditorCore::MarkMeshChanged()
{
    if (mesh)
        meshChanged = 1;
}

// Covers header rows too, so that objects and their header keep the same runtime material.
void EditorCore::ReplaceMaterial(Material* oldMaterial, Material* newMaterial)
{
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if (object.runtimeMaterial == oldMaterial)
            object.runtimeMaterial = newMaterial;
    }
}

// Takes the mesh's object index, not a table row, and leaves the row's objectFlags copy as it was.
void EditorCore::SetMeshObjectFlags(int meshObjectIndex, std::uint32_t flags)
{
    if (!mesh || meshObjectIndex < 0 || meshObjectIndex >= mesh->GetObjectCount())
        return;
    mesh->SetObjectFlags(meshObjectIndex, flags);
    mesh->RelinkObjectType(meshObjectIndex);
}

int EditorCore::CompareObjectsByKey(const SceneObject& a, const SceneObject& b)
{
    // The group without material comes after every material, whatever its key.
    const bool aLast = a.flags & kSceneWithoutMaterial;
    const bool bLast = b.flags & kSceneWithoutMaterial;
    if (aLast != bLast)
        return aLast ? 1 : -1;
    if (const int order = CompareKeyAndName(a, b))
        return order;
    // std::sort does not keep the order of equal rows, so the mesh index settles objects with the
    // same key and name.
    return a.meshObjectIndex < b.meshObjectIndex ? -1 : a.meshObjectIndex > b.meshObjectIndex ? 1 : 0;
}

void EditorCore::SortObjectsByName()
{
    if (!SceneObjectTable.records)
        return;
    // Whole records change places, so a row index or pointer taken before the sort may mean
    // another object after it.
    std::sort(SceneObjectTable.records, SceneObjectTable.records + SceneObjectTable.count,
              [](const SceneObject& a, const SceneObject& b) { return CompareObjectsByKey(a, b) < 0; });
}

void EditorCore::MarkMappedProjections()
{
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& object = SceneObjectTable.records[i];
        if (object.flags & kSceneHeaderRow)
            continue;
        const bool withGeometry = object.triangles && object.uvs;
        const std::vector<std::uint8_t> withUv = withGeometry ? VerticesWithUv(object) : std::vector<std::uint8_t>();
        for (int p = 0; p < object.projectionCount; ++p) {
            ProjectionRecord& projection = object.projections[p];
            const bool mapped = withGeometry && ProjectionIsMapped(object, projection, withUv);
            // Assigns the whole field, so the selected, hidden and vectors-set flags are cleared
            // as well.
            projection.flags = mapped ? kProjectionMapped : 0;
        }
    }
}

void EditorCore::AddMaterialHeaderRow(int object, int row)
{
    SceneObject& source = SceneObjectTable.records[object];
    SceneObject& header = SceneObjectTable.records[row];
    header.flags = kHeaderRowFlags;
    header.material = nullptr;
    header.runtimeMaterial = source.runtimeMaterial;
    header.lastUvSnapshot = nullptr;
    header.vertexMarks = nullptr;
    header.influenceCounts = nullptr;
    header.projections = nullptr;
    header.projectionCount = 0;
    header.triangles = nullptr;
    // The flag, not the key, puts this group last; the object's own key is left as the caller set
    // it.
    if (!source.runtimeMaterial) {
        header.name = "  <No Material>";
        header.sortKey = "ZZZ";
        header.flags |= kSceneWithoutMaterial;
        return;
    }
    const std::string key = ShortMaterialName(source.runtimeMaterial->name);
    header.sortKey = key;
    header.name = "  " + key;
    // For material brick and object wall the header compares as "brick  brick" and the object as
    // "brick wall": at the seventh character a space comes before w, so the header goes first.
    source.sortKey = key + " ";
}

// Truncates towards zero: 0.5 and 255 give 127. NaN, as from infinity times 0, gives 0, and
// products out of range are held at the int limits, because converting them would be undefined.
int EditorCore::ScaleToInteger(float value, int n)
{
    const float product = value * static_cast<float>(n);
    if (std::isnan(product))
        return 0;
    // 2 to the power 31 is exact as a float, while INT_MAX is not and would round up to it.
    if (product >= 2147483648.0f)
        return INT_MAX;
    if (product <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(product);
}
