// The .ani writer.
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/AniConversions.h"
#include "effects/animation/ChunkElements.h"

#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"

#include <vector>

namespace {

// Written as raw bytes, so its layout must stay the same as that of the reader's struct.
struct SystemRecord {
    std::uint32_t type;
    std::uint32_t count;
};

void WriteTimes(ChunkFile& file, const float* seconds, int n)
{
    std::vector<std::int32_t> milliseconds(static_cast<std::size_t>(n));
    // Converts into a temporary array because the clip keeps float seconds while the file holds
    // integers.
    SecondsToMilliseconds(milliseconds.data(), n, seconds);
    WriteItemsElement(file, milliseconds.data(), milliseconds.size(), 4);
}

template <typename Event>
void WriteEventTrack(ChunkFile& file, const char* chunk, const std::vector<std::unique_ptr<Event>>& events)
{
    // An empty list writes no chunk at all; the reader takes a missing chunk as no events.
    if (events.empty())
        return;
    file.BeginChunk(chunk, -1);
    WriteValueElement(file, static_cast<std::uint32_t>(events.size()));
    for (const auto& event : events)
        event->Write(file);
    file.EndChunk();
}

} // namespace

bool KeyframeAnimation::Save(const char* fileName, std::string* failure) const
{
    ChunkFile file(fileName, kChunkFileWrite);
    // A file that did not open and a clip that could not be written end the same way: logged, and
    // copied to failure if the caller passed one. On success failure is left untouched.
    if (file.GetMode() != kChunkFileWrite || !WriteClip(file)) {
        LogError("Can't save animation to file %s: %s", fileName, file.GetWriteFailure().c_str());
        if (failure)
            *failure = file.GetWriteFailure();
        return false;
    }
    return true;
}

bool KeyframeAnimation::WriteClip(ChunkFile& file) const
{
    WriteSystemChunk(file);

    file.BeginChunk("name", -1);
    for (int i = 0; i < objectCount_; ++i)
        WriteTextElement(file, GetObjectName(i));
    file.EndChunk();

    file.BeginChunk("animation", -1);
    WriteValueElement(file, TruncateToInt32(GetLength() * 1000.0f));
    file.EndChunk();

    file.BeginChunk("meshinfo", -1);
    for (int i = 0; i < objectCount_; ++i) {
        // A root's -1 is stored as its unsigned bit pattern and reads back as -1 through the
        // reader's signed field.
        const std::uint32_t info[2] = {GetObjectFlags(i), static_cast<std::uint32_t>(ParentIndex(i))};
        file.AddElement(info, sizeof info);
    }
    file.EndChunk();

    WriteKeys(file);
    WriteEventTrack(file, "particle_track", particleEvents_);
    WriteEventTrack(file, "sound_track", soundEvents_);
    // Comes last, after every chunk has been closed; its result decides whether Save succeeds.
    return file.WriteDirectory();
}

void KeyframeAnimation::WriteSystemChunk(ChunkFile& file) const
{
    file.BeginChunk("system", -1);
    WriteValueElement(file, SystemRecord{3, 1});
    // A clip without a system text gets this placeholder, so it has a text once loaded again.
    WriteTextElement(file, systemText_ ? systemText_->c_str() : "UNKNOWN");
    if (!systemStrings_.empty()) {
        WriteValueElement(file, SystemRecord{4, static_cast<std::uint32_t>(systemStrings_.size())});
        for (const std::string& text : systemStrings_)
            WriteTextElement(file, text.c_str());
    }
    // The "name" chunk holds only the objects' names. With 3 objects and 5 names, the full list
    // must be written here, or parent indices 3 and 4 would have nothing to refer to. With equal
    // counts the "name" chunk is enough.
    if (nameCount_ != objectCount_) {
        WriteValueElement(file, SystemRecord{1, static_cast<std::uint32_t>(nameCount_)});
        for (NameHandle id : nameIds_)
            WriteTextElement(file, ObjectNameTable().GetName(id));
    }
    file.EndChunk();
}

int KeyframeAnimation::ParentIndex(int i) const
{
    const NameHandle parent = GetParentNameId(i);
    if (parent == kNoName)
        return -1;
    // Searches the whole name list, not only the objects, to match the range the reader accepts.
    // The first of several equal names wins; a parent not in the list is written as a root.
    for (int k = 0; k < nameCount_; ++k)
        if (nameIds_[k] == parent)
            return k;
    return -1;
}

void KeyframeAnimation::WriteKeys(ChunkFile& file) const
{
    // Writes the long form, 14 elements per object. The reader finds elements by fixed index, so
    // their order and number must not depend on the data.
    file.BeginChunk("timekey", -1);
    for (int i = 0; i < objectCount_; ++i) {
        const int s = keyCounts_[kScaleTrack][i];
        const int r = keyCounts_[kRotationTrack][i];
        const int t = keyCounts_[kTranslationTrack][i];
        WriteTimes(file, keyTimes_[kScaleTrack][i], s);
        WriteItemsElement(file, scaleValues_[i], s, sizeof(Vector3));
        // Elements 2 and 3 of each object stay empty; they hold the places that ReadObjectKeys
        // skips.
        file.AddElement(nullptr, 0);
        file.AddElement(nullptr, 0);
        WriteTimes(file, keyTimes_[kRotationTrack][i], r);
        WriteItemsElement(file, rotationValues_[i], r, sizeof(Quaternion));
        WriteTimes(file, keyTimes_[kTranslationTrack][i], t);
        WriteItemsElement(file, translationValues_[i], t, sizeof(Vector3));
    }
    // A second loop, because the interval elements of all objects come after the keys of all
    // objects. Three empty elements precede the rotation's three, which gives the + 3 in
    // ReadIntervals.
    for (int i = 0; i < objectCount_; ++i) {
        const int intervals = keyCounts_[kRotationTrack][i] - 1;
        for (int k = 0; k < 3; ++k)
            file.AddElement(nullptr, 0);
        WriteItemsElement(file, intervalNegate_[i], intervals, 1);
        WriteItemsElement(file, intervalAngles_[i], intervals, 4);
        WriteItemsElement(file, intervalInverseSines_[i], intervals, 4);
    }
    file.EndChunk();
}
