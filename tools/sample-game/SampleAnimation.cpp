/*
 * Builds the walk clip in two passes over one path. WriteKeys lays out the name, length, parent
 * and key chunks from the rows of WalkObjects; WriteSampleAnimation then loads that result as a
 * KeyframeAnimation, adds two events and saves the clip over its own source. The row order of
 * WalkObjects is shared state: parents and the particle event refer to objects by position in it.
 */
#include "tools/sample-game/SampleAnimation.h"

#include "effects/animation/KeyframeAnimation.h"
#include "foundation/ChunkFile.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr char kWalkFile[] = "Models\\walk.ani";
constexpr std::int32_t kLengthMs = 1000;

struct ClipObject {
    const char* name;
    std::int32_t parent;
    Quaternion endRotation;
    Vector3 start, end; // translation keys
};

template <typename T> void AddArray(ChunkFile& file, const std::vector<T>& items)
{
    file.AddElement(items.data(), static_cast<std::uint32_t>(items.size() * sizeof(T)));
}

void AddU32(ChunkFile& file, std::uint32_t value) { file.AddElement(&value, sizeof value); }

void AddText(ChunkFile& file, const char* text)
{
    // The extra byte stores the terminating NUL, so "body" takes five bytes.
    file.AddElement(text, static_cast<std::uint32_t>(std::char_traits<char>::length(text) + 1));
}

std::vector<ClipObject> WalkObjects()
{
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5),
    // about 0.707; they fill z and w.
    const float half = std::sqrt(0.5f);
    const Quaternion none{0, 0, 0, 1};
    return {
        {"bone_root", -1, none, {0, 0, 0}, {0, 0, 0}},
        {"bone_arm", 0, {0, 0, half, half}, {0, 0, 30}, {0, 0, 30}}, // a quarter turn about z
        {"dummy01", -1, none, {0, 20, 40}, {10, 20, 40}},            // 10 units along x
        {"body", -1, none, {0, 0, 0}, {0, 0, 0}}, // the skinned object: its bones move it
    };
}

// The clip's keys in the file's short form, without events: the clip's own
// writer adds those after loading.
bool WriteKeys(const char* path)
{
    const std::vector<ClipObject> objects = WalkObjects();
    ChunkFile file(path, kChunkFileWrite);
    if (file.GetMode() != kChunkFileWrite)
        return false;
    file.BeginChunk("name", -1);
    for (const ClipObject& object : objects)
        AddText(file, object.name);
    file.EndChunk();
    file.BeginChunk("animation", -1);
    AddU32(file, kLengthMs);
    file.EndChunk();
    file.BeginChunk("meshinfo", -1);
    for (const ClipObject& object : objects) {
        // A parent is a row number in the same list, so bone_arm's 0 means bone_root; -1, no
        // parent, is stored as 0xFFFFFFFF.
        const std::uint32_t info[2] = {0, static_cast<std::uint32_t>(object.parent)};
        file.AddElement(info, sizeof info);
    }
    file.EndChunk();
    file.BeginChunk("timekey", -1);
    const std::vector<std::int32_t> one{0}, two{0, kLengthMs};
    for (const ClipObject& object : objects) {
        // An object takes eight elements in a fixed order, times before values in a pair. The two
        // empty ones hold their places, so the rotation and translation pairs stay fifth to
        // eighth.
        AddArray(file, one);
        AddArray(file, std::vector<Vector3>{{1, 1, 1}});
        file.AddElement(nullptr, 0);
        file.AddElement(nullptr, 0);
        AddArray(file, two);
        AddArray(file, std::vector<Quaternion>{{0, 0, 0, 1}, object.endRotation});
        AddArray(file, two);
        AddArray(file, std::vector<Vector3>{object.start, object.end});
    }
    return file.WriteDirectory();
}

} // namespace

bool WriteSampleAnimation(std::string& error)
{
    // The ChunkFile is local to WriteKeys and is gone by the time the clip opens the same path.
    if (!WriteKeys(kWalkFile)) {
        error = std::string("cannot write ") + kWalkFile;
        return false;
    }
    KeyframeAnimation clip(kWalkFile, 0);
    clip.AddSound3DEvent("step.wav", 768, 1536.0f, 1, 0.5f);
    clip.AddParticleEvent("fire", 0.25f, 1); // on bone_arm
    if (!clip.Save(kWalkFile)) {
        error = std::string("the clip writer refused ") + kWalkFile;
        return false;
    }
    return true;
}
