// The pack reader, its lookups and the run's pack.
#include "effects/animation/AnimationPack.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

AnimationPack::AnimationPack(const char* fileName)
    : names_(kNameBuckets, _stricmp, HashName),
      nameHandlePool_(std::make_unique<ArrayPool32>(HashStep17)),
      parentHandlePool_(std::make_unique<ArrayPool32>(HashStep17))
{
    file_ = std::make_unique<ChunkFile>(fileName, kChunkFileRead);
    // Without a readable file the pack still gets its three pools, built empty. records_ stays
    // empty too, so LoadClipRecord returns null for every index.
    if (file_->GetMode() != kChunkFileRead) {
        file_.reset();
        typePool_ = std::make_unique<ArrayPool32>(HashRotl5);
        parentPool_ = std::make_unique<ArrayPool16>(HashStep33);
        namePool_ = std::make_unique<ArrayPool16>(HashStep33);
        return;
    }
    if (file_->FindChunk("animation", -1, kIterateNone)) {
        ReadStringList(*file_, clipNames_);
        file_->EndChunk();
    }
    if (file_->FindChunk("text", -1, kIterateNone)) {
        ReadStringList(*file_, systemStrings_);
        ReadStringList(*file_, systemTexts_);
        std::uint32_t size = 0;
        // The two string lists come before this block, which is element 2. An element that exists
        // with size 0 gives an empty block, while a missing one leaves nameBlock_ unset.
        if (std::unique_ptr<std::uint8_t[]> block = file_->ReadElementAlloc(2, &size))
            nameBlock_.emplace(block.get(), block.get() + size);
        else if (file_->GetElementCount() > 2 && file_->GetElementSize(2) == 0)
            nameBlock_.emplace();
        file_->EndChunk();
    }
    typePool_ = std::make_unique<ArrayPool32>(HashRotl5, *file_, "type_array");
    parentPool_ = std::make_unique<ArrayPool16>(HashStep33, *file_, "parent_array");
    namePool_ = std::make_unique<ArrayPool16>(HashStep33, *file_, "name_array");
    // One slot per clip name; the records themselves are read when first asked for.
    records_.resize(clipNames_.size());
}

AnimationPack::~AnimationPack() { names_.RemoveAll(); }

const char* AnimationPack::GetClipName(int i) const
{
    return i >= 0 && i < GetClipCount() ? clipNames_[i].c_str() : "";
}

// Ignores case and returns the first match, or -1 for none.
int AnimationPack::FindClip(const char* name) const
{
    for (int i = 0; i < GetClipCount(); ++i)
        if (_stricmp(clipNames_[i].c_str(), name) == 0)
            return i;
    return -1;
}

// Reads a record at most once. The pointer belongs to the pack and is null for a bad index, a
// missing chunk or a record that doesn't agree with the pack.
const PackClipRecord* AnimationPack::LoadClipRecord(int i)
{
    if (i < 0 || i >= static_cast<int>(records_.size()))
        return nullptr;
    RecordSlot& slot = records_[i];
    if (slot.record)
        return slot.usable ? slot.record.get() : nullptr;
    // Created before anything is read, so that a failed attempt is remembered and later calls
    // don't go to the file again.
    slot.record = std::make_unique<PackClipRecord>();
    // Clip 3 is read from the chunk "attr3".
    const std::string chunk = "attr" + std::to_string(i);
    if (!file_ || !file_->FindChunk(chunk.c_str(), -1, kIterateNone))
        return nullptr;
    const bool read = slot.record->Read(*file_);
    file_->EndChunk();
    slot.usable = read && RecordAgrees(*slot.record);
    if (!slot.usable)
        slot.record->Clear();
    return slot.usable ? slot.record.get() : nullptr;
}

// Checks every index of a record against the tables it points into, so that users of a loaded
// record needn't repeat the checks.
bool AnimationPack::RecordAgrees(const PackClipRecord& record)
{
    if (record.systemTextIndex >= systemTexts_.size())
        return false;
    for (std::uint32_t index : record.systemStrings)
        if (index >= systemStrings_.size())
            return false;
    // There may be more names than objects, but each object needs one.
    if (record.nameCount < record.objectCount)
        return false;
    const auto inPool = [](std::uint32_t entry, int count) { return entry < static_cast<std::uint32_t>(count); };
    // Must come before the entries are fetched below, which takes these numbers as indexes.
    if (!inPool(record.nameEntry, namePool_->GetEntryCount()) || !inPool(record.typeEntry, typePool_->GetEntryCount()) ||
        !inPool(record.parentEntry, parentPool_->GetEntryCount()))
        return false;
    const std::vector<std::uint16_t>& names = GetNameEntry(static_cast<int>(record.nameEntry));
    const std::vector<std::uint16_t>& parents = GetParentEntry(static_cast<int>(record.parentEntry));
    // The pool entries must have exactly the lengths the record states, and each name and parent
    // offset must lead to a text.
    return names.size() == record.nameCount && GetTypeEntry(static_cast<int>(record.typeEntry)).size() == record.objectCount &&
        parents.size() == record.objectCount && HoldsTexts(names) && HoldsTexts(parents);
}

bool AnimationPack::HoldsTexts(const std::vector<std::uint16_t>& offsets) const
{
    return std::all_of(offsets.begin(), offsets.end(), [this](std::uint16_t offset) { return GetText(offset) != nullptr; });
}

// Returns a pointer into the name block, valid as long as the pack keeps it. Being 16 bits wide,
// an offset reaches only the first 65536 bytes.
const char* AnimationPack::GetText(std::uint16_t offset) const
{
    if (!nameBlock_ || offset >= nameBlock_->size())
        return nullptr;
    const char* text = nameBlock_->data() + offset;
    const std::size_t room = nameBlock_->size() - offset;
    // The text must end inside the block: in a block of 10 bytes, offset 6 leaves 4 bytes in which
    // a terminator has to be found.
    return std::memchr(text, '\0', room) ? text : nullptr;
}

// Compared with strcmp, so texts that differ only in case stay separate, unlike clip names in
// FindClip.
int AnimationPack::AddSystemText(const char* text) { return FindOrAddString(systemTexts_, text, std::strcmp); }

int AnimationPack::AddSystemString(const char* text) { return FindOrAddString(systemStrings_, text, std::strcmp); }

std::unique_ptr<AnimationPack>& AnimationPackHolder()
{
    static std::unique_ptr<AnimationPack> pack;
    return pack;
}

AnimationPack& GetAnimationPack()
{
    std::unique_ptr<AnimationPack>& pack = AnimationPackHolder();
    // Opens the default pack on first use, unless ReopenAnimationPack has already set one.
    if (!pack)
        pack = std::make_unique<AnimationPack>("output.pck");
    return *pack;
}

void ReopenAnimationPack(const char* fileName)
{
    // The old pack is destroyed first, so its file is let go before the new one opens, which may
    // be the same file. References from GetAnimationPack and records of the old pack are invalid
    // from here on.
    AnimationPackHolder().reset();
    AnimationPackHolder() = std::make_unique<AnimationPack>(fileName);
}
