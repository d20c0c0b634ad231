#pragma once
#include "effects/animation/ArrayPool.h"
#include "effects/animation/PackClipRecord.h"
#include "effects/animation/PackStringList.h"

#include "foundation/ChunkFile.h"
#include "foundation/NameTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Many keyframe clips in one chunk file. Arrays that clips share (object
// flags, names, parents) are stored once in pools; records, pool entries and
// keys are read when a clip first needs them.
class AnimationPack {
public:
    // Reads the clip names and text tables; a file that does not open as a
    // chunk file gives a pack without clips.
    explicit AnimationPack(const char* fileName);
    // Packs every .ani file below the root, which must be the current
    // directory, into the file. Progress goes to standard output.
    AnimationPack(const char* fileName, const char* root);
    AnimationPack(const AnimationPack&) = delete;
    AnimationPack& operator=(const AnimationPack&) = delete;
    ~AnimationPack();

    int GetClipCount() const { return static_cast<int>(clipNames_.size()); }
    // "" outside the clip list.
    const char* GetClipName(int i) const;
    // The first clip of that name without regard to case; -1 for none.
    int FindClip(const char* name) const;

    // Null for an index outside the pack, a missing record, or one whose
    // counts, table indexes or pool entries do not agree with the pack.
    const PackClipRecord* LoadClipRecord(int i);
    const std::vector<std::uint32_t>& GetTypeEntry(int i) { return typePool_->GetEntry32(i); }
    const std::vector<std::uint16_t>& GetNameEntry(int i) { return namePool_->GetEntry16(i); }
    const std::vector<std::uint16_t>& GetParentEntry(int i) { return parentPool_->GetEntry16(i); }
    // The text at that offset of the name block; null without a block, outside
    // it, or for a text whose NUL the block does not hold.
    const char* GetText(std::uint16_t offset) const;
    const PackStringList& GetSystemStrings() const { return systemStrings_; }
    const PackStringList& GetSystemTexts() const { return systemTexts_; }
    // The chunk file the pack reads from; null without one.
    ChunkFile* GetChunkFile() const { return file_.get(); }

    // Building.
    NameHandle AddName(const char* name) { return names_.AddName(name); }
    // Case-sensitive; the index in the table.
    int AddSystemText(const char* text);
    int AddSystemString(const char* text);
    int FindOrAddTypeArray(std::span<const std::uint32_t> flags) { return typePool_->FindOrAdd(flags); }
    int FindOrAddNameArray(std::span<const std::uint32_t> names) { return nameHandlePool_->FindOrAdd(names); }
    int FindOrAddParentArray(std::span<const std::uint32_t> parents) { return parentHandlePool_->FindOrAdd(parents); }
    // Adds the .ani files below root + relative directory to the clip names;
    // false when a path does not fit in 260 characters.
    bool ScanDirectory(const char* root, const char* relativeDirectory);
    // Everything but the keys, then the directory. False, dropping the file
    // and logging, when the names do not fit in the name block.
    bool Write();

private:
    static constexpr std::uint32_t kNameBuckets = 201;

    struct RecordSlot {
        std::unique_ptr<PackClipRecord> record;
        bool usable = false;
    };

    bool RecordAgrees(const PackClipRecord& record);
    // Every offset has its text in the name block.
    bool HoldsTexts(const std::vector<std::uint16_t>& offsets) const;
    void WriteClipKeys(int i, const KeyframeAnimation& clip);

    PackStringList clipNames_;
    std::vector<RecordSlot> records_;
    std::unique_ptr<ChunkFile> file_;
    std::optional<std::vector<char>> nameBlock_;
    PackStringList systemStrings_;
    PackStringList systemTexts_;
    NameTable names_;
    std::unique_ptr<ArrayPool32> typePool_;
    std::unique_ptr<ArrayPool32> nameHandlePool_;
    std::unique_ptr<ArrayPool32> parentHandlePool_;
    std::unique_ptr<ArrayPool16> parentPool_;
    std::unique_ptr<ArrayPool16> namePool_;
};

// The place of the run's pack, empty until the pack is first asked for. The
// program makes the place among its first globals, so the pack outlives them.
std::unique_ptr<AnimationPack>& AnimationPackHolder();
// The run's pack. The first call reads "output.pck" from the current
// directory; the program makes it before its main window exists.
AnimationPack& GetAnimationPack();
// Reads the run's pack again from the file.
void ReopenAnimationPack(const char* fileName);
