// The .ani reader: the file constructor's body.
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/AniConversions.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/KeyMemory.h"

#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxAniString = 255;
// Record types of the "system" chunk. The writer spells the same values as literals, so both
// places must change together.
constexpr std::uint32_t kSystemNames = 1;
constexpr std::uint32_t kSystemText = 3;
constexpr std::uint32_t kSystemStrings = 4;
constexpr std::uint32_t kMeshInfoMask = 0x12000;
// Elements per object in "timekey": 8 for the keys alone, or 14 when 6 more per object follow
// after the keys of all objects.
constexpr int kFirstPartElements = 8;
constexpr int kLongFormElements = 14;

[[noreturn]] void InvalidFormat(const char* fileName)
{
    // Does not return, so code after a failed check can rely on the checked condition. The text
    // goes through %s because a file name may itself hold percent signs.
    FatalError("%s", InvalidAnimationFormatText(fileName).c_str());
}

// Read as one raw element, so field order and sizes are part of the file format and must match the
// writer's struct.
struct SystemRecord {
    std::uint32_t type;
    std::uint32_t count;
};

// Reads count texts of the current chunk at the cursor.
void ReadTexts(ChunkFile& file, std::uint32_t count, std::vector<std::string>& out, const char* fileName)
{
    // A text takes one element, so a count above the chunk's element count can't be genuine;
    // checking first keeps a damaged count from driving the loop. Texts are appended to out, which
    // is not cleared here.
    if (count > static_cast<std::uint32_t>(file.GetElementCount()))
        InvalidFormat(fileName);
    for (std::uint32_t k = 0; k < count; ++k) {
        char text[kMaxAniString + 1];
        if (!ReadTextElement(file, text, kMaxAniString))
            InvalidFormat(fileName);
        out.emplace_back(text);
    }
}

std::vector<NameHandle> InternAll(const std::vector<std::string>& names)
{
    // Keeps the file's order, duplicates included, because "meshinfo" refers to parents by
    // position in this list.
    std::vector<NameHandle> ids;
    ids.reserve(names.size());
    for (const std::string& name : names)
        ids.push_back(ObjectNameTable().AddName(name.c_str()));
    return ids;
}

// Element i, which must hold at least bytes; exactly bytes are read.
void ReadExactly(ChunkFile& file, int i, void* buffer, std::size_t bytes, const char* fileName)
{
    // A longer element is accepted and its tail ignored; a shorter one ends the load, so the
    // buffer is never left partly filled.
    if (file.GetElementSize(i) < bytes || !file.ReadElement(i, buffer, bytes))
        InvalidFormat(fileName);
}

void ReadTimes(ChunkFile& file, int i, float* out, int n, const char* fileName)
{
    std::vector<std::int32_t> milliseconds(static_cast<std::size_t>(n));
    ReadExactly(file, i, milliseconds.data(), 4u * n, fileName);
    MillisecondsToSeconds(out, n, milliseconds.data());
}

void PrepareIntervals(const Quaternion* keys, int n, std::uint8_t* negate, float* angles, float* inverseSines)
{
    // Interval j - 1 lies between keys j - 1 and j, so n keys fill n - 1 entries in each output
    // array, and a single key fills none.
    for (int j = 1; j < n; ++j)
        keys[j - 1].PrepareSlerp(keys[j], negate[j - 1], angles[j - 1], inverseSines[j - 1]);
}

// A count element, then the events; each gets its position as id.
template <typename Event>
void ReadEventTrack(ChunkFile& file, const char* chunk, int elementsPerEvent, std::vector<std::unique_ptr<Event>>& list,
    const char* fileName)
{
    if (!file.FindChunk(chunk, -1, kIterateNone))
        return;
    std::uint32_t count = 0;
    // One element is the count itself, the rest belong to events. With 3 elements per event, a
    // chunk of 7 allows at most (7 - 1) / 3 = 2 events. The subtraction is reached only after the
    // count was read, so at least one element exists.
    if (!ReadValueElement(file, count) || count > static_cast<std::uint32_t>(file.GetElementCount() - 1) / elementsPerEvent)
        InvalidFormat(fileName);
    list.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        auto event = std::make_unique<Event>();
        if (!event->Read(file, static_cast<std::int32_t>(list.size())))
            InvalidFormat(fileName);
        list.push_back(std::move(event));
    }
    file.EndChunk();
}

} // namespace

std::string InvalidAnimationFormatText(const char* fileName)
{
    return std::string("Invalid format animation ") + fileName + " - probably not complete export";
}

void KeyframeAnimation::ReadAniFile(const char* fileName)
{
    // The steps build on each other: the names give the object count, the count sizes the
    // per-object arrays, and "meshinfo" and "timekey" are then read into those. A file that could
    // not be opened leaves the clip's members as they were.
    ChunkFile file(fileName, kChunkFileRead);
    if (file.GetMode() != kChunkFileRead)
        return;

    std::vector<std::string> listedNames;
    bool hasListedNames = false;
    if (file.FindChunk("system", -1, kIterateNone)) {
        // Each record is a header element followed by its texts, so the cursor must pass exactly
        // those texts to stand on the next header. An unknown type ends the load, since the number
        // of elements to skip is not known.
        while (!file.AtEnd()) {
            SystemRecord record{};
            if (!ReadValueElement(file, record))
                InvalidFormat(fileName);
            if (record.type == kSystemNames) {
                // A later name list replaces an earlier one, while repeated string records add to
                // systemStrings_.
                listedNames.clear();
                ReadTexts(file, record.count, listedNames, fileName);
                hasListedNames = true;
            } else if (record.type == kSystemText) {
                std::vector<std::string> text;
                // Exactly one text follows this type; record.count is not consulted.
                ReadTexts(file, 1, text, fileName);
                systemText_ = text[0];
            } else if (record.type == kSystemStrings) {
                ReadTexts(file, record.count, systemStrings_, fileName);
            } else {
                FatalError("Unknown type of chunk found in animation %s", fileName);
            }
        }
        file.EndChunk();
    }

    int objects = 0;
    if (file.FindChunk("name", -1, kIterateNone)) {
        // The element count of "name" is the number of objects even when the system chunk listed
        // the names; the texts here are then not read.
        objects = file.GetElementCount();
        if (!hasListedNames)
            ReadTexts(file, static_cast<std::uint32_t>(objects), listedNames, fileName);
        file.EndChunk();
    }
    // The list may be longer than the object count but not shorter. With 3 objects and 5 names,
    // entries 3 and 4 belong to no object but can still be named as parents.
    if (listedNames.size() < static_cast<std::size_t>(objects))
        InvalidFormat(fileName);
    nameIds_ = InternAll(listedNames);
    nameCount_ = static_cast<int>(nameIds_.size());
    objectCount_ = objects;
    const auto n = static_cast<std::size_t>(objects);

    if (!CommitObjectArrays(n))
        InvalidFormat(fileName);

    if (file.FindChunk("animation", -1, kIterateNone)) {
        std::int32_t milliseconds = 0;
        if (!ReadValueElement(file, milliseconds))
            InvalidFormat(fileName);
        length_ = static_cast<float>(milliseconds) * 0.001f;
        file.EndChunk();
    }

    ReadMeshInfo(file, fileName);
    ReadKeys(file, fileName);
    ReadEvents(file, fileName);
}

void KeyframeAnimation::ReadMeshInfo(ChunkFile& file, const char* fileName)
{
    // Defaults for a file without "meshinfo": every object is a root with no flags. As flags are
    // assigned here, this must run before ReadKeys, which adds kStaticObjectFlag to them.
    for (int i = 0; i < objectCount_; ++i) {
        objectFlags_[i] = 0;
        parentIds_[i] = kNoName;
    }
    if (!file.FindChunk("meshinfo", -1, kIterateNone))
        return;
    if (file.GetElementCount() < objectCount_)
        InvalidFormat(fileName);
    for (int i = 0; i < objectCount_; ++i) {
        struct {
            std::uint32_t flags;
            std::int32_t parent;
        } info{};
        // The parent is a position in the full name list, not just among the objects, hence the
        // bound nameCount_; -1 marks a root.
        if (!ReadValueElement(file, info) || info.parent < -1 || info.parent >= nameCount_)
            InvalidFormat(fileName);
        objectFlags_[i] = info.flags & ~kMeshInfoMask;
        parentIds_[i] = info.parent == -1 ? kNoName : nameIds_[info.parent];
    }
    file.EndChunk();
}

void KeyframeAnimation::ReadKeys(ChunkFile& file, const char* fileName)
{
    // Works in two passes because the key arrays share one memory block: the first takes the
    // counts from the element sizes and registers each array, the second reads into the arrays
    // once Commit has succeeded.
    const int objects = objectCount_;
    int elements = 0;
    if (file.FindChunk("timekey", -1, kIterateNone))
        elements = file.GetElementCount();
    // With 3 objects the chunk must hold 24 elements (short form) or 42 (long form). A missing
    // chunk counts as 0 elements, which passes only for a clip without objects.
    const bool longForm = elements == kLongFormElements * objects;
    if (!longForm && elements != kFirstPartElements * objects)
        InvalidFormat(fileName);
    if (objects == 0)
        return;

    const int timeElements[3] = {0, 6, 4}; // scale, translation, rotation
    for (int i = 0; i < objects; ++i) {
        for (int track = 0; track < 3; ++track) {
            // Times are 4 bytes each, so a 12-byte element means 3 keys. Refusing size 0
            // guarantees at least one key per track, without which r - 1 below would wrap around.
            std::uint32_t size = file.GetElementSize(kFirstPartElements * i + timeElements[track]);
            if (size == 0 || size % 4 != 0)
                InvalidFormat(fileName);
            keyCounts_[track][i] = static_cast<std::int32_t>(size / 4);
        }
        const auto s = static_cast<std::size_t>(keyCounts_[kScaleTrack][i]);
        const auto r = static_cast<std::size_t>(keyCounts_[kRotationTrack][i]);
        const auto t = static_cast<std::size_t>(keyCounts_[kTranslationTrack][i]);
        RegisterItems(keyMemory_, keyTimes_[kScaleTrack][i], s);
        RegisterItems(keyMemory_, scaleValues_[i], s, 12);
        RegisterItems(keyMemory_, keyTimes_[kRotationTrack][i], r);
        RegisterItems(keyMemory_, rotationValues_[i], r, 16);
        RegisterItems(keyMemory_, intervalNegate_[i], r - 1, 1);
        RegisterItems(keyMemory_, intervalAngles_[i], r - 1);
        RegisterItems(keyMemory_, intervalInverseSines_[i], r - 1);
        RegisterItems(keyMemory_, keyTimes_[kTranslationTrack][i], t);
        RegisterItems(keyMemory_, translationValues_[i], t, 12);
    }
    if (!keyMemory_.Commit())
        InvalidFormat(fileName);

    for (int i = 0; i < objects; ++i)
        ReadObjectKeys(file, i, fileName);
    // Needs the rotation values and the final key counts, so it runs after ReadObjectKeys, which
    // may cut a track to one key.
    for (int i = 0; i < objects; ++i)
        ReadIntervals(file, i, longForm);
    FindAscendingTracks();
    file.EndChunk();
}

void KeyframeAnimation::ReadObjectKeys(ChunkFile& file, int i, const char* fileName)
{
    // An object's 8 elements are scale times and values, two that are not read, rotation times and
    // values, then translation times and values.
    const int base = kFirstPartElements * i;
    // Copies of the counts as stored in the file: the reads and the tests below use them while the
    // members may be reduced.
    const int s = keyCounts_[kScaleTrack][i];
    const int r = keyCounts_[kRotationTrack][i];
    const int t = keyCounts_[kTranslationTrack][i];
    ReadTimes(file, base, keyTimes_[kScaleTrack][i], s, fileName);
    ReadExactly(file, base + 1, scaleValues_[i], 12u * s, fileName);
    ReadTimes(file, base + 4, keyTimes_[kRotationTrack][i], r, fileName);
    ReadExactly(file, base + 5, rotationValues_[i], 16u * r, fileName);
    ReadTimes(file, base + 6, keyTimes_[kTranslationTrack][i], t, fileName);
    ReadExactly(file, base + 7, translationValues_[i], 12u * t, fileName);

    // Two nearly equal keys become one, and the first is kept. Translations of 5.00 and 5.05 on x
    // with equal y and z differ by 0.05, under 0.1, so the count drops to 1. Tracks of three or
    // more keys are left alone even if constant.
    if (s == 2 && KeysAlmostEqual3(scaleValues_[i][0], scaleValues_[i][1], 0.01f))
        keyCounts_[kScaleTrack][i] = 1;
    if (r == 2 && KeysAlmostEqual4(rotationValues_[i][0], rotationValues_[i][1], 0.00001f))
        keyCounts_[kRotationTrack][i] = 1;
    if (t == 2 && KeysAlmostEqual3(translationValues_[i][0], translationValues_[i][1], 0.1f))
        keyCounts_[kTranslationTrack][i] = 1;
    if (keyCounts_[kScaleTrack][i] == 1 && keyCounts_[kRotationTrack][i] == 1 && keyCounts_[kTranslationTrack][i] == 1)
        objectFlags_[i] |= kStaticObjectFlag;
}

void KeyframeAnimation::ReadIntervals(ChunkFile& file, int i, bool longForm)
{
    // Uses the reduced count, so a rotation track cut to one key needs no interval data and
    // whatever the file stores for it is ignored.
    const int intervals = keyCounts_[kRotationTrack][i] - 1;
    if (intervals == 0)
        return;
    const auto n = static_cast<std::uint32_t>(intervals);
    // The extra elements start after the 8 of every object, 6 per object, and the last 3 of those
    // are used. For object 1 of 3 that is 24 + 6 + 3 = 33, so elements 33, 34 and 35.
    const int base = kFirstPartElements * objectCount_ + 6 * i + 3;
    // longForm is tested first because these indices don't exist in the short form. The sizes must
    // match exactly, unlike in ReadExactly.
    bool read = longForm && file.GetElementSize(base) == n && file.GetElementSize(base + 1) == 4 * n &&
        file.GetElementSize(base + 2) == 4 * n && file.ReadElement(base, intervalNegate_[i], n) &&
        file.ReadElement(base + 1, intervalAngles_[i], 4 * n) &&
        file.ReadElement(base + 2, intervalInverseSines_[i], 4 * n);
    // Bad or absent interval data is no error, since it follows from the keys: all three arrays
    // are computed anew, overwriting anything partly read.
    if (!read)
        PrepareIntervals(rotationValues_[i], intervals + 1, intervalNegate_[i], intervalAngles_[i], intervalInverseSines_[i]);
}

void KeyframeAnimation::ReadEvents(ChunkFile& file, const char* fileName)
{
    // The numbers are the elements one event takes up; they only bound the event count and must
    // agree with what the event's Read consumes.
    ReadEventTrack(file, "particle_track", 3, particleEvents_, fileName);
    ReadEventTrack(file, "sound_track", 6, soundEvents_, fileName);
}
