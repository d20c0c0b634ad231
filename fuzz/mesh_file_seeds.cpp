// Writes the seed meshes of fuzz_mesh_file into the folder argv[1].
#include "fuzz/mesh_file_input.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Writes five mesh inputs: two plain base files, two with a level file joined on by the separator,
// and one with a bad face index. They are numbered in array order.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    const FixtureMesh mixed = SampleMixedMesh();
    FixtureMesh plain;
    plain.objects.push_back(MakeRigidObject("body", 4));
    plain.objects.push_back(MakeCdmObject("CDM_body", 3));
    FixtureMesh changed = SampleLevelOf(mixed, "lod1");
    // Makes the level disagree with its base in one object's flags. The index needs the sample
    // mesh to have at least five objects.
    changed.objects[4].flags |= kMeshDummy;
    // A face index past the vertex count: refused, never crashed on.
    FixtureMesh badFace = mixed;
    // Changes a copy, so the other seeds built from the mixed mesh keep their valid faces.
    badFace.objects[0].faces[1].index[2] = 5;
    const std::string seeds[] = {
        MakeMeshFileBytes(mixed),
        MakeMeshFileBytes(plain),
        MakeMeshFileBytes(mixed) + kLevelFileSeparator + MakeMeshFileBytes(SampleLevelOf(mixed, "lod1")),
        MakeMeshFileBytes(mixed) + kLevelFileSeparator + MakeMeshFileBytes(changed),
        MakeMeshFileBytes(badFace),
    };
    int n = 0;
    for (const std::string& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".msh"), seed);
    return 0;
}
