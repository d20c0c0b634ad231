// Keyframe clips built from the animation pack.
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/AniConversions.h"
#include "effects/animation/AnimationPack.h"
#include "effects/animation/KeyMemory.h"
#include "effects/animation/PackKeys.h"

#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"

#include <string>

namespace {

// Bits 13 and 16, which are removed from the object flags a pack supplies.
constexpr std::uint32_t kMeshInfoMask = 0x12000;
// The clip's track for each pack track: the pack stores scale, rotation, translation, and the
// clip's arrays are indexed by KeyTrack.
constexpr KeyTrack kClipTracks[3] = {kScaleTrack, kRotationTrack, kTranslationTrack};

NameHandle InternText(const char* text) { return ObjectNameTable().AddName(text); }

} // namespace

KeyframeAnimation::KeyframeAnimation(AnimationPack& pack, int i, std::uint8_t shared) : shared_(shared)
{
    // The name comes first, so that a clip refused below still carries it.
    AddName(pack.GetClipName(i));
    const PackClipRecord* record = pack.LoadClipRecord(i);
    // The keys need the record's object count, and TakePackRecord needs the per-object arrays and
    // objectCount_ that the key block sets up, so this order is fixed.
    if (record && ReadPackKeyBlock(pack, i, record->objectCount)) {
        TakePackRecord(pack, *record);
        return;
    }
    const ChunkFile* file = pack.GetChunkFile();
    refusal_ = std::string("Animation pack ") + (file ? file->GetFileName() : "") + ": clip " + pack.GetClipName(i) +
        " is damaged and stays empty";
    LogError("%s", refusal_.c_str());
}

bool KeyframeAnimation::ReadPackKeyBlock(AnimationPack& pack, int i, std::uint32_t objectCount)
{
    ChunkFile* file = pack.GetChunkFile();
    // Clip 12 looks for chunk "key12". EndChunk below is owed only once the chunk was found, and
    // then whether or not the keys could be read.
    if (!file || !file->FindChunk(("key" + std::to_string(i)).c_str(), -1, kIterateNone))
        return false;
    const bool read = ReadPackKeys(*file, static_cast<int>(objectCount));
    file->EndChunk();
    return read;
}

bool KeyframeAnimation::ReadPackKeys(ChunkFile& file, int objects)
{
    // All counts and element sizes are checked before any memory is requested; the reads further
    // down rely on that and do not test their results.
    const std::optional<PackKeyCounts> keys = MeasurePackKeys(file, objects);
    if (!keys || !CommitObjectArrays(static_cast<std::size_t>(objects)))
        return false;
    objectCount_ = objects;
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < objects; ++j)
            keyCounts_[kClipTracks[t]][j] = static_cast<std::int32_t>(keys->counts[t][j]);

    // One flat array per kind of data, holding all objects' items. Every array is registered
    // before the single Commit, and the pointers are used only after it succeeds.
    float* times[3] = {};
    Vector3* scales = nullptr;
    Quaternion* rotations = nullptr;
    Vector3* translations = nullptr;
    std::uint8_t* negate = nullptr;
    float* angles = nullptr;
    float* inverseSines = nullptr;
    for (int t = 0; t < 3; ++t)
        RegisterItems(keyMemory_, times[t], keys->totals[t]);
    RegisterItems(keyMemory_, scales, keys->totals[kPackScale], 12);
    RegisterItems(keyMemory_, rotations, keys->totals[kPackRotation], 16);
    RegisterItems(keyMemory_, translations, keys->totals[kPackTranslation], 12);
    RegisterItems(keyMemory_, negate, keys->intervals, 1);
    RegisterItems(keyMemory_, angles, keys->intervals);
    RegisterItems(keyMemory_, inverseSines, keys->intervals);
    if (!keyMemory_.Commit()) {
        // Without key memory the clip must not report objects whose key pointers were never set.
        objectCount_ = 0;
        return false;
    }

    // Elements 0 to 2 are the counts, already read by MeasurePackKeys; 3 to 5 are the times in
    // pack track order.
    for (int t = 0; t < 3; ++t)
        file.ReadElement(3 + t, times[t], 4u * keys->totals[t]);
    file.ReadElement(6, scales, 12u * keys->totals[kPackScale]);
    file.ReadElement(7, rotations, 16u * keys->totals[kPackRotation]);
    file.ReadElement(8, translations, 12u * keys->totals[kPackTranslation]);
    // When each object has a single rotation key there are no intervals, and the chunk may end
    // after element 8.
    if (keys->intervals != 0) {
        file.ReadElement(9, negate, keys->intervals);
        file.ReadElement(10, angles, 4u * keys->intervals);
        file.ReadElement(11, inverseSines, 4u * keys->intervals);
    }

    // Cuts the flat arrays into per-object pointers. Key counts 2, 3, 1 give offsets 0, 2, 5.
    for (int t = 0; t < 3; ++t)
        DistributeTrackArray(times[t], keyTimes_[kClipTracks[t]], keyCounts_[kClipTracks[t]], objects);
    DistributeTrackArray(scales, scaleValues_, keyCounts_[kScaleTrack], objects);
    DistributeTrackArray(rotations, rotationValues_, keyCounts_[kRotationTrack], objects);
    DistributeTrackArray(translations, translationValues_, keyCounts_[kTranslationTrack], objects);
    // Intervals are one fewer than the rotation keys: counts 2, 3, 1 give offsets 0 and 1, and
    // null for the third object.
    DistributeIntervalArray(negate, intervalNegate_, keyCounts_[kRotationTrack], objects);
    DistributeIntervalArray(angles, intervalAngles_, keyCounts_[kRotationTrack], objects);
    DistributeIntervalArray(inverseSines, intervalInverseSines_, keyCounts_[kRotationTrack], objects);
    // Reads keyTimes_ and keyCounts_, so it comes after both are filled.
    FindAscendingTracks();
    return true;
}

void KeyframeAnimation::TakePackRecord(AnimationPack& pack, const PackClipRecord& record)
{
    systemText_ = pack.GetSystemTexts()[record.systemTextIndex];
    for (std::uint32_t index : record.systemStrings)
        systemStrings_.push_back(pack.GetSystemStrings()[index]);
    // The events are copied, so the clip does not depend on the record afterwards.
    for (const ParticleTrackEvent& event : record.particleEvents)
        particleEvents_.push_back(std::make_unique<ParticleTrackEvent>(event));
    for (const SoundTrackEvent& event : record.soundEvents)
        soundEvents_.push_back(std::make_unique<SoundTrackEvent>(event));
    // The pack keeps the length in milliseconds, while EvaluateEnds compares length_ with a time
    // in seconds.
    UnsignedMillisecondsToSeconds(&length_, 1, &record.lengthMilliseconds);

    const std::vector<std::uint32_t>& flags = pack.GetTypeEntry(static_cast<int>(record.typeEntry));
    const std::vector<std::uint16_t>& parents = pack.GetParentEntry(static_cast<int>(record.parentEntry));
    for (int j = 0; j < objectCount_; ++j) {
        // Flags of 0x12001 become 0x1.
        objectFlags_[j] = flags[j] & ~kMeshInfoMask;
        const char* parent = pack.GetText(parents[j]);
        // An empty text is how the pack writes an object without a parent; it becomes kNoName
        // again rather than an interned empty name.
        parentIds_[j] = *parent ? InternText(parent) : kNoName;
    }
    for (std::uint16_t offset : pack.GetNameEntry(static_cast<int>(record.nameEntry)))
        nameIds_.push_back(InternText(pack.GetText(offset)));
    // Counted from the names actually taken, not from the record's nameCount.
    nameCount_ = static_cast<int>(nameIds_.size());
}
