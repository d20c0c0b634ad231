/*
 * The reference copies an object's record and level into plain vectors, edits the copies and
 * renders them as text for comparison. Of fills a LiteralObject, then Break, Merge, Weld, Join or
 * Create works on it, and Text prints the result. The edits talk to each other through the corner
 * marks and projection indices in the faces. Create chains Break, SortAndRebuild and Weld, and
 * needs that order. SortAndRebuild draws from SceneRandom, so two results agree in colour only if
 * both start from the same random state.
 */
#pragma once
// The structural edits done the slow way, one vertex at a time, as a
// reference for the one-pass versions: inserting or removing a vertex shifts
// every per-vertex array and every triangle index, the join sorts with a
// selection sort, the weld compares every pair of corners of a projection.
#include "editor/app/SceneRecords.h"
#include "effects/scene/SceneRandom.h"
#include "render/Mesh.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// One entry per vertex is kept in uvs, positions and influenceCounts, and also in normals,
// tangents and influences unless those are empty. An edit that adds or removes a vertex has to
// touch them all at the same place.
struct LiteralObject {
    struct Influence {
        float weight;
        std::uint32_t bone;
    };
    std::vector<MeshTexCoord> uvs;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<TangentFrame> tangents;
    // One list per vertex instead of one flat array, so a vertex moves together with its weights
    // whatever their number. Empty when the level has no runs.
    std::vector<std::vector<Influence>> influences;
    std::vector<std::uint32_t> influenceCounts;
    std::vector<SkinRun> runs;
    // Three vertex indices per face: corner c is corner c % 3 of face c / 3. They live apart from
    // the faces, so restoring saved faces brings back marks without undoing index changes.
    std::vector<std::uint16_t> corners;
    std::vector<FaceRecord> faces;
    std::vector<ProjectionRecord> projections;

    static LiteralObject Of(const SceneObject& record, const MeshObjectLevel& lod)
    {
        LiteralObject object;
        object.uvs.assign(lod.texCoords.begin(), lod.texCoords.end());
        object.positions.assign(lod.positions.begin(), lod.positions.end());
        object.normals.assign(lod.normals.begin(), lod.normals.end());
        object.tangents.assign(lod.tangentFrames.begin(), lod.tangentFrames.end());
        object.runs = lod.runs;
        // Counts through the flat weight array across all runs. With a run of two one-influence
        // vertices followed by a two-influence run, the first vertex of the second run takes
        // entries 2 and 3.
        std::size_t entry = 0;
        for (const SkinRun& run : lod.runs)
            for (int k = 0; k < run.vertexCount; ++k) {
                std::vector<Influence>& list = object.influences.emplace_back();
                for (int i = 0; i < run.influenceCount; ++i, ++entry)
                    list.push_back({lod.weights[entry], lod.boneIndices[entry]});
            }
        object.influenceCounts.assign(record.influenceCounts, record.influenceCounts + record.vertexCount);
        for (const MeshTriangle& face : lod.faces)
            object.corners.insert(object.corners.end(), face.index, face.index + 3);
        object.faces.assign(record.faces, record.faces + record.faceCount);
        object.projections.assign(record.projections, record.projections + record.projectionCount);
        return object;
    }

    // Everything that counts, as text, so that a difference shows where it lies.
    std::string Text() const
    {
        std::string text;
        // A piece longer than 159 characters is cut off by snprintf, which keeps the write inside
        // the line buffer.
        auto add = [&](const char* format, auto... values) {
            char line[160];
            std::snprintf(line, sizeof line, format, values...);
            text += line;
        };
        for (std::size_t v = 0; v < uvs.size(); ++v) {
            // Nine significant digits tell any two different float values apart, so equal text
            // means equal values and not just close ones.
            add("v%zu uv %.9g %.9g p %.9g %.9g %.9g", v, uvs[v].u, uvs[v].v, positions[v].x, positions[v].y,
                positions[v].z);
            if (v < normals.size())
                add(" n %.9g %.9g %.9g", normals[v].x, normals[v].y, normals[v].z);
            if (v < tangents.size())
                add(" t %.9g", tangents[v].tangent.x);
            // 99 stands in for a missing count, which makes an array of the wrong length show up
            // in the text instead of being read past its end.
            add(" i%u", v < influenceCounts.size() ? influenceCounts[v] : 99u);
            if (v < influences.size())
                for (const Influence& influence : influences[v])
                    add(" %.9g/%u", influence.weight, influence.bone);
            text += '\n';
        }
        for (const SkinRun& run : runs)
            add("run %d %d\n", run.influenceCount, run.vertexCount);
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const FaceRecord& face = faces[f];
            add("f%zu %u %u %u proj %u value %u file %u marks %u%u%u\n", f, corners[3 * f], corners[3 * f + 1],
                corners[3 * f + 2], face.projectionIndex, face.faceValue, face.fileIndex, face.cornerMarks[0],
                face.cornerMarks[1], face.cornerMarks[2]);
        }
        for (std::size_t p = 0; p < projections.size(); ++p) {
            const ProjectionRecord& r = projections[p];
            add("p%zu flags %u first %u count %u colour %06x n %.9g %.9g %.9g up %.9g %.9g %.9g", p, r.flags,
                r.firstTriangle, r.triangleCount, r.colour, r.normal[0], r.normal[1], r.normal[2], r.up[0], r.up[1],
                r.up[2]);
            add(" rect %.9g %.9g %.9g %.9g\n", r.cylinderRect[0], r.cylinderRect[1], r.cylinderRect[2],
                r.cylinderRect[3]);
        }
        return text;
    }

    int VertexCount() const { return static_cast<int>(uvs.size()); }
    int FaceCount() const { return static_cast<int>(faces.size()); }
    std::uint8_t& Mark(int corner) { return faces[corner / 3].cornerMarks[corner % 3]; }

    // Puts the copy right behind v and moves every index from v + 1 upwards one on. For v = 2,
    // index 3 becomes 4 while 2 stays, so all corners still use the original until the caller
    // points one at v + 1.
    void InsertCopy(int v)
    {
        uvs.insert(uvs.begin() + v + 1, uvs[v]);
        positions.insert(positions.begin() + v + 1, positions[v]);
        if (!normals.empty())
            normals.insert(normals.begin() + v + 1, normals[v]);
        if (!tangents.empty())
            tangents.insert(tangents.begin() + v + 1, tangents[v]);
        if (!influences.empty())
            influences.insert(influences.begin() + v + 1, influences[v]);
        influenceCounts.insert(influenceCounts.begin() + v + 1, influenceCounts[v]);
        for (std::uint16_t& index : corners)
            if (index >= v + 1)
                ++index;
    }
    // Removes v; its corners go to the keeper, whose index comes back.
    int Remove(int v, int keeper)
    {
        uvs.erase(uvs.begin() + v);
        positions.erase(positions.begin() + v);
        if (!normals.empty())
            normals.erase(normals.begin() + v);
        if (!tangents.empty())
            tangents.erase(tangents.begin() + v);
        if (!influences.empty())
            influences.erase(influences.begin() + v);
        influenceCounts.erase(influenceCounts.begin() + v);
        // The keeper must differ from v. Its index is corrected before the corner loop because
        // corners of v receive the new number: removing 2 with keeper 5 sends them to 4. The else
        // branch keeps such a corner from being lowered a second time.
        if (keeper > v)
            --keeper;
        for (std::uint16_t& index : corners) {
            if (index > v)
                --index;
            else if (index == v)
                index = static_cast<std::uint16_t>(keeper);
        }
        return keeper;
    }
    // Vertices are counted by influence count, so this relies on no two runs sharing one. Runs
    // keep their order, and one that loses all its vertices stays with a count of 0.
    void RecountRuns()
    {
        for (SkinRun& run : runs) {
            run.vertexCount = 0;
            for (std::uint32_t count : influenceCounts)
                if (count == static_cast<std::uint32_t>(run.influenceCount))
                    ++run.vertexCount;
        }
    }
    // Exact comparison without tolerance. UVs and bone weights take no part, and without normals
    // the position alone decides.
    bool Same(int a, int b) const
    {
        const Vector3 &pa = positions[a], &pb = positions[b];
        if (pa.x != pb.x || pa.y != pb.y || pa.z != pb.z)
            return false;
        if (normals.empty())
            return true;
        const Vector3 &na = normals[a], &nb = normals[b];
        return na.x == nb.x && na.y == nb.y && na.z == nb.z;
    }

    // Gives every corner of a selected vertex a vertex of its own. A mark on one corner selects
    // the whole vertex, so its unmarked corners are marked too; `keep` decides whether those wider
    // marks remain. True when vertices were added.
    bool Break(bool keep)
    {
        const std::vector<FaceRecord> before = faces;
        const int cornerCount = 3 * FaceCount();
        std::vector<bool> selected(VertexCount(), false);
        for (int c = 0; c < cornerCount; ++c)
            if (Mark(c))
                selected[corners[c]] = true;
        for (int c = 0; c < cornerCount; ++c)
            if (selected[corners[c]] && !Mark(c))
                Mark(c) = 1;
        std::vector<bool> seen(VertexCount(), false);
        int duplicates = 0;
        // Counts the marked corners beyond the first at each vertex, which is the number of copies
        // needed. The comma expression only gives both branches an int value.
        for (int c = 0; c < cornerCount; ++c)
            if (Mark(c))
                seen[corners[c]] ? ++duplicates : (seen[corners[c]] = true, 0);
        if (duplicates > 0) {
            seen.assign(VertexCount(), false);
            for (int c = 0; c < cornerCount; ++c) {
                // Read anew for each corner, since earlier insertions shift the indices. If
                // corners 1, 4 and 8 share vertex 2, corner 1 keeps 2 and corner 4 gets copy 3;
                // corner 8 then inserts another copy at 3, which pushes corner 4 to 4.
                const int v = corners[c];
                if (!Mark(c))
                    continue;
                if (!seen[v]) {
                    seen[v] = true;
                    continue;
                }
                InsertCopy(v);
                // Keeps the flags in step with the shifted vertices; otherwise later corners would
                // look up the flag of a neighbour.
                seen.insert(seen.begin() + v + 1, true);
                // Has to follow InsertCopy: set earlier, this index would itself be shifted to v +
                // 2.
                corners[c] = static_cast<std::uint16_t>(v + 1);
            }
            RecountRuns();
        }
        // Only marks have changed in the faces, so this takes back the widened selection and
        // leaves the new vertices in place.
        if (!keep)
            faces = before;
        return duplicates > 0;
    }

    // Merges the vertices of all marked corners into that of the first one. All corners are
    // checked before anything is removed, so a false result leaves the object untouched. With no
    // marks it returns true.
    bool Merge()
    {
        const int cornerCount = 3 * FaceCount();
        int keeper = -1;
        for (int c = 0; c < cornerCount; ++c) {
            if (!Mark(c))
                continue;
            if (keeper < 0)
                keeper = corners[c];
            if (!Same(keeper, corners[c]))
                return false;
        }
        if (keeper < 0)
            return true;
        // Remove may lower the keeper, so its result is carried on. Marked vertices 5, 2 and 7:
        // removing 2 makes the keeper 4 and turns 7 into 6, then 6 goes. Corners that shared a
        // removed vertex already equal the keeper and are passed over.
        for (int c = 0; c < cornerCount; ++c)
            if (Mark(c) && corners[c] != keeper)
                keeper = Remove(corners[c], keeper);
        RecountRuns();
        return true;
    }

    // The copied marks say which corners may take part, while the marks in the faces serve as the
    // argument to Merge and are rewritten for each corner. Merge redirects every corner of a
    // removed vertex, including those in other projections.
    void Weld(float radius)
    {
        const std::vector<FaceRecord> copied = faces;
        auto copiedMark = [&](int c) { return copied[c / 3].cornerMarks[c % 3] != 0; };
        for (FaceRecord& face : faces)
            face.cornerMarks[0] = face.cornerMarks[1] = face.cornerMarks[2] = 0;
        for (const ProjectionRecord& projection : projections) {
            const int first = 3 * projection.firstTriangle;
            const int end = 3 * std::min<int>(projection.firstTriangle + projection.triangleCount, FaceCount());
            for (int c = first; c < end; ++c) {
                if (!copiedMark(c))
                    continue;
                for (FaceRecord& face : faces) // marks left by another projection take no part
                    face.cornerMarks[0] = face.cornerMarks[1] = face.cornerMarks[2] = 0;
                bool any = false;
                for (int d = first; d < end; ++d) {
                    const int a = corners[c], b = corners[d];
                    const float du = uvs[b].u - uvs[a].u, dv = uvs[b].v - uvs[a].v;
                    // The distance must be strictly smaller, so a radius of 0 joins nothing.
                    // Corners already on the same vertex are left out, which also makes later
                    // corners skip what an earlier pass has merged.
                    const bool joins = copiedMark(d) && a != b && std::sqrt(du * du + dv * dv) < radius && Same(a, b);
                    Mark(d) = joins ? 1 : 0;
                    any = any || joins;
                }
                if (any) {
                    // Set after the loop, because the loop clears it when d reaches c. As d starts
                    // at the beginning of the projection, an earlier corner than c can become the
                    // keeper.
                    Mark(c) = 1;
                    Merge();
                }
            }
        }
        faces = copied;
    }

    // Brings the triangles into projection order and numbers the projections anew without gaps;
    // one that has no triangle disappears. The swaps are not stable: triangles A, B, C with
    // projections 1, 1, 0 end as C, B, A, and a version compared with this one must give the same
    // order.
    void SortAndRebuild()
    {
        for (int i = 0; i < FaceCount(); ++i) {
            int best = i;
            for (int j = i + 1; j < FaceCount(); ++j)
                if (faces[j].projectionIndex < faces[best].projectionIndex)
                    best = j;
            std::swap(faces[i], faces[best]);
            for (int k = 0; k < 3; ++k)
                std::swap(corners[3 * i + k], corners[3 * best + k]);
        }
        // The loop overwrites projection indices while it still compares neighbours by their old
        // ones. Indices 0, 2, 2, 5 become 0, 1, 1, 2; without the copy, the second 2 would be
        // compared with the new 1 and start a projection of its own.
        const std::vector<FaceRecord> sorted = faces;
        std::vector<ProjectionRecord> rebuilt;
        for (int f = 0; f < FaceCount(); ++f) {
            if (f == 0 || sorted[f].projectionIndex != sorted[f - 1].projectionIndex) {
                const int from = sorted[f].projectionIndex;
                // An index past the end of the table gets a default record instead of a read out
                // of range.
                ProjectionRecord record = from < static_cast<int>(projections.size()) ? projections[from]
                                                                                       : ProjectionRecord{};
                record.firstTriangle = static_cast<std::uint16_t>(f);
                record.triangleCount = 0;
                // Separate statements fix the order of the three draws, which a single expression
                // would leave open. The unsigned cast keeps the remainder within 0 to 255 even for
                // a negative value. Draws ending in 1, 2 and 3 give 0x010203.
                const std::uint32_t first = static_cast<std::uint32_t>(SceneRandom()) % 256;
                const std::uint32_t second = static_cast<std::uint32_t>(SceneRandom()) % 256;
                const std::uint32_t third = static_cast<std::uint32_t>(SceneRandom()) % 256;
                record.colour = first * 65536 + second * 256 + third;
                rebuilt.push_back(record);
            }
            ++rebuilt.back().triangleCount;
            faces[f].projectionIndex = static_cast<std::uint16_t>(rebuilt.size() - 1);
        }
        projections = rebuilt;
    }

    void DeselectAll()
    {
        for (ProjectionRecord& projection : projections)
            projection.flags &= static_cast<std::uint16_t>(~kProjectionSelected);
    }

    // Moves the triangles of later selected projections to the first selected one, which keeps its
    // record apart from range, colour and selection. With 1 and 3 of four selected, the triangles
    // of 3 get index 1 and projection 3 vanishes. Below two selected it returns before any random
    // draw.
    bool Join()
    {
        int first = -1, selected = 0;
        for (int p = 0; p < static_cast<int>(projections.size()); ++p) {
            if (!(projections[p].flags & kProjectionSelected))
                continue;
            ++selected;
            if (first < 0) {
                first = p;
                continue;
            }
            const int end = std::min<int>(projections[p].firstTriangle + projections[p].triangleCount, FaceCount());
            for (int t = projections[p].firstTriangle; t < end; ++t)
                faces[t].projectionIndex = static_cast<std::uint16_t>(first);
        }
        if (selected < 2)
            return false;
        SortAndRebuild();
        DeselectAll();
        return true;
    }

    static bool Full(const FaceRecord& face)
    {
        return face.cornerMarks[0] && face.cornerMarks[1] && face.cornerMarks[2];
    }

    // Makes a new projection from the fully marked triangles. Without one it changes nothing and
    // draws no random values.
    void Create()
    {
        bool any = false;
        for (const FaceRecord& face : faces)
            any = any || Full(face);
        if (!any)
            return;
        // The widened marks are kept on purpose: a triangle whose last unmarked corner shares a
        // selected vertex becomes full here and moves to the new projection as well.
        Break(true);
        ProjectionRecord added;
        added.flags = kProjectionMapped;
        projections.push_back(added);
        for (FaceRecord& face : faces)
            if (Full(face))
                face.projectionIndex = static_cast<std::uint16_t>(projections.size() - 1);
        DeselectAll();
        // Gives the new projection its triangle range, which Weld walks; before this step the
        // ranges don't match the changed indices.
        SortAndRebuild();
        // Break split every selected vertex per corner. Copies within one projection have distance
        // 0 and join again here, while copies in different projections stay apart, which leaves
        // the seam around the new projection.
        Weld(0.0001f);
        // Partly marked triangles lose their marks only now, since Weld needed them to rejoin
        // their corners.
        for (FaceRecord& face : faces)
            if (!Full(face))
                face.cornerMarks[0] = face.cornerMarks[1] = face.cornerMarks[2] = 0;
    }
};
