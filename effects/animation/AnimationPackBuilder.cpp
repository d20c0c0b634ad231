// Building a pack from the .ani files of a directory tree.
#include "effects/animation/AnimationPack.h"

#include "effects/animation/ChunkElements.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/PackKeys.h"

#include "foundation/FileFinder.h"
#include "foundation/LogChannels.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The limit counts the terminating NUL: a path of 259 characters fits, one of 260 does not.
constexpr std::size_t kMaxPath = 260;

bool FitsPath(const std::string& path) { return path.size() + 1 <= kMaxPath; }

// The length test keeps the suffix pointer from starting before the name. "a.ANI" passes, "a.anim"
// does not.
bool IsAniName(const char* name)
{
    const std::size_t length = std::strlen(name);
    return length >= 4 && _stricmp(name + length - 4, ".ani") == 0;
}

// Sorts pointers to the names and then copies the strings in that order. The pointers refer into
// `names`, so it may be replaced only after the last copy is made.
void SortClipNames(PackStringList& names)
{
    std::vector<const std::string*> order;
    for (const std::string& name : names)
        order.push_back(&name);
    std::sort(order.begin(), order.end(),
        [](const std::string* a, const std::string* b) { return CompareNoCaseOrdered(a->c_str(), b->c_str()); });
    PackStringList sorted;
    for (const std::string* name : order)
        sorted.push_back(*name);
    names = std::move(sorted);
}

} // namespace

AnimationPack::AnimationPack(const char* fileName, const char* root)
    : names_(kNameBuckets, _stricmp, HashName),
      typePool_(std::make_unique<ArrayPool32>(HashRotl5)),
      nameHandlePool_(std::make_unique<ArrayPool32>(HashStep17)),
      parentHandlePool_(std::make_unique<ArrayPool32>(HashStep17)),
      parentPool_(std::make_unique<ArrayPool16>(HashStep33)),
      namePool_(std::make_unique<ArrayPool16>(HashStep33))
{
    ScanDirectory(root, "");
    // A clip's index in this order numbers its "key" and "attr" chunks, so the order has to be
    // final before the first clip is written.
    SortClipNames(clipNames_);
    file_ = std::make_unique<ChunkFile>(fileName, kChunkFileWrite);
    // Without a file open for writing the pack keeps its clip names but gets no records.
    if (file_->GetMode() != kChunkFileWrite)
        return;
    records_.resize(clipNames_.size());
    // Keys go to the file clip by clip, so no clip has to be held until the end. The records wait
    // in memory for Write, because their name offsets are fixed only once the whole name table is
    // written.
    for (int i = 0; i < GetClipCount(); ++i) {
        const char* name = clipNames_[i].c_str();
        std::printf("%d. %s\n", i, ShownFormOf(name).c_str());
        if (!FitsPath(std::string(root) + "\\" + name))
            FatalError("Name of animation %s is too long", name);
        // The shared load takes a counted reference, which Release gives back once the record and
        // the keys are done.
        KeyframeAnimation* clip = LoadAnimationClip(name, 1);
        records_[i].record = std::make_unique<PackClipRecord>(*clip, *this);
        records_[i].usable = true;
        WriteClipKeys(i, *clip);
        clip->Release();
    }
    Write();
}

// Depth first: subdirectories are scanned before the directory's own files. The relative path
// starts with a backslash unless it is empty, so it can be appended to the root directly. With
// "\fx" and "a.ani" it becomes "\fx\a.ani", and substr(1) stores "fx\a.ani".
bool AnimationPack::ScanDirectory(const char* root, const char* relativeDirectory)
{
    const std::string directory = std::string(root) + relativeDirectory;
    std::printf("Searching in directory %s\n", ShownFormOf(directory).c_str());
    if (!FitsPath(directory))
        return false;
    FileFinder folders(directory.c_str(), "*", kFindDirectories, true);
    while (const char* name = folders.FindNext()) {
        const std::string relative = std::string(relativeDirectory) + "\\" + name;
        if (!FitsPath(relative))
            return false;
        if (!ScanDirectory(root, relative.c_str()))
            break;
    }
    FileFinder files(directory.c_str(), "*.ani", kFindFiles, true);
    while (const char* name = files.FindNext()) {
        const std::string relative = std::string(relativeDirectory) + "\\" + name;
        if (!FitsPath(relative))
            return false;
        if (IsAniName(name))
            clipNames_.push_back(relative.substr(1));
    }
    return true;
}

// The element order is the format: three count arrays, three time arrays, three value arrays, each
// group as scale, rotation, translation. Empty arrays still write an element, so later ones keep
// their positions.
void AnimationPack::WriteClipKeys(int i, const KeyframeAnimation& clip)
{
    const PackKeyArrays keys = GatherTrackArrays(clip);
    file_->BeginChunk(("key" + std::to_string(i)).c_str(), -1);
    WriteVectorElement(*file_, keys.counts[kPackScale]);
    WriteVectorElement(*file_, keys.counts[kPackRotation]);
    WriteVectorElement(*file_, keys.counts[kPackTranslation]);
    WriteVectorElement(*file_, keys.times[kPackScale]);
    WriteVectorElement(*file_, keys.times[kPackRotation]);
    WriteVectorElement(*file_, keys.times[kPackTranslation]);
    WriteVectorElement(*file_, keys.scales);
    WriteVectorElement(*file_, keys.rotations);
    WriteVectorElement(*file_, keys.translations);
    // The interval arrays are written as a group or not at all, so a chunk has nine elements or
    // twelve.
    if (!keys.intervalNegate.empty()) {
        WriteVectorElement(*file_, keys.intervalNegate);
        WriteVectorElement(*file_, keys.intervalAngles);
        WriteVectorElement(*file_, keys.intervalInverseSines);
    }
    file_->EndChunk();
}

bool AnimationPack::Write()
{
    file_->BeginChunk("animation", -1);
    WriteStringList(*file_, clipNames_);
    file_->BeginChunk("text", -1);
    WriteStringList(*file_, systemStrings_);
    WriteStringList(*file_, systemTexts_);
    // Must come before the u16 pools below are made, since their entries are offsets into the
    // block written here. On failure the file is closed before any pool or record is written.
    if (!names_.WriteStrings(*file_)) {
        LogError("Animation pack %s has too many names", file_->GetFileName());
        file_->Close();
        return false;
    }
    typePool_->WriteChunk(*file_, "type_array");
    // The temporary pool keeps the index of each handle array, so an index handed out by
    // FindOrAddParentArray stays valid for the u16 entries.
    ArrayPool16(HashStep33, *parentHandlePool_, names_).WriteChunk(*file_, "parent_array");
    ArrayPool16(HashStep33, *nameHandlePool_, names_).WriteChunk(*file_, "name_array");
    for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
        file_->BeginChunk(("attr" + std::to_string(i)).c_str(), -1);
        records_[i].record->Write(*file_);
        file_->EndChunk();
    }
    return file_->WriteDirectory();
}
