/*
 * Moves a clip's data other than its keys between the clip, a record and a chunk. Building a
 * record from a clip puts texts and arrays into the pack's pools and keeps only their indices,
 * while events are copied whole. Write emits the header, the system strings if there are some,
 * then particle and sound events. Read walks the elements in that same sequence, so the two must
 * change together.
 */
#include "effects/animation/PackClipRecord.h"

#include "effects/animation/AniConversions.h"
#include "effects/animation/AnimationPack.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/KeyframeAnimation.h"

#include "foundation/ChunkFile.h"

namespace {

// Elements one event takes in the chunk. They must match what the events' Write methods emit:
// index, time and name for a particle event; kind, two parameters, loop count, time and name for a
// sound event.
constexpr std::uint64_t kParticleEventElements = 3;
constexpr std::uint64_t kSoundEventElements = 6;

const char* ObjectName(NameHandle handle)
{
    // Both a missing handle and one the table has no text for become an empty text, which
    // PackClipReader turns back into kNoName for parents.
    const char* text = handle == kNoName ? nullptr : ObjectNameTable().GetName(handle);
    return text ? text : "";
}

} // namespace

PackClipRecord::PackClipRecord(const KeyframeAnimation& clip, AnimationPack& pack)
    : objectCount(static_cast<std::uint32_t>(clip.GetObjectCount())),
      nameCount(static_cast<std::uint32_t>(clip.GetNameCount())),
      systemTextIndex(static_cast<std::uint32_t>(pack.AddSystemText(clip.GetSystemText() ? clip.GetSystemText() : "?"))),
      lengthMilliseconds(static_cast<std::uint32_t>(TruncateToInt32(clip.GetLength() * 1000.0f + 0.5f)))
{
    for (const std::string& text : clip.GetSystemStrings())
        systemStrings.push_back(static_cast<std::uint32_t>(pack.AddSystemString(text.c_str())));

    // Each name is first replaced by its value from the pack; the finished array is then looked up
    // as a whole, so that clips with equal arrays can refer to one entry.
    std::vector<std::uint32_t> names;
    for (int k = 0; k < clip.GetNameCount(); ++k)
        names.push_back(pack.AddName(ObjectName(clip.GetNameId(k))));
    std::vector<std::uint32_t> flags;
    std::vector<std::uint32_t> parents;
    for (int j = 0; j < clip.GetObjectCount(); ++j) {
        flags.push_back(clip.GetObjectFlags(j));
        parents.push_back(pack.AddName(ObjectName(clip.GetParentNameId(j))));
    }
    nameEntry = static_cast<std::uint32_t>(pack.FindOrAddNameArray(names));
    typeEntry = static_cast<std::uint32_t>(pack.FindOrAddTypeArray(flags));
    parentEntry = static_cast<std::uint32_t>(pack.FindOrAddParentArray(parents));

    for (int k = 0; k < clip.GetParticleEventCount(); ++k)
        particleEvents.push_back(*clip.GetParticleEvent(k));
    for (int k = 0; k < clip.GetSoundEventCount(); ++k)
        soundEvents.push_back(*clip.GetSoundEvent(k));
}

bool PackClipRecord::Read(ChunkFile& file)
{
    PackClipHeader header;
    if (file.GetNextElementSize() != sizeof header || !file.ReadNextElement(&header, sizeof header))
        return false;
    // The system strings share one element however many there are. With system strings, two
    // particle events and one sound event, 1 + 1 + 6 + 6 = 14 elements are needed. The sum is done
    // in 64 bits, so huge counts cannot wrap, and it limits the counts before the event lists are
    // sized from them.
    const std::uint64_t needed = 1 + (header.systemStringCount != 0 ? 1 : 0) +
        kParticleEventElements * header.particleEventCount + kSoundEventElements * header.soundEventCount;
    if (needed > static_cast<std::uint64_t>(file.GetElementCount()))
        return false;

    // Nothing was stored up to here, so a refused chunk leaves the record as it was.
    reserved = header.reserved;
    objectCount = header.objectCount;
    nameCount = header.nameCount;
    systemTextIndex = header.systemTextIndex;
    lengthMilliseconds = header.lengthMilliseconds;
    nameEntry = header.nameEntry;
    typeEntry = header.typeEntry;
    parentEntry = header.parentEntry;
    systemStrings.clear();
    if (header.systemStringCount != 0) {
        // The number of strings follows from the element's size, four bytes each; the header's
        // count only tells whether the element exists.
        systemStrings.resize(file.GetNextElementSize() / 4);
        file.ReadNextElement(systemStrings.data(), systemStrings.size() * 4);
    }
    particleEvents.assign(header.particleEventCount, ParticleTrackEvent{});
    for (std::size_t k = 0; k < particleEvents.size(); ++k) {
        // The id is the event's position in its list. It is set before the call because an event's
        // Read changes nothing when it fails, which leaves defaults with a valid id.
        particleEvents[k].id = static_cast<std::int32_t>(k);
        particleEvents[k].Read(file, particleEvents[k].id);
    }
    soundEvents.assign(header.soundEventCount, SoundTrackEvent{});
    for (std::size_t k = 0; k < soundEvents.size(); ++k) {
        soundEvents[k].id = static_cast<std::int32_t>(k);
        soundEvents[k].Read(file, soundEvents[k].id);
    }
    return true;
}

void PackClipRecord::Write(ChunkFile& file) const
{
    PackClipHeader header;
    header.reserved = reserved;
    header.objectCount = objectCount;
    header.nameCount = nameCount;
    header.systemTextIndex = systemTextIndex;
    header.systemStringCount = static_cast<std::uint32_t>(systemStrings.size());
    header.lengthMilliseconds = lengthMilliseconds;
    header.nameEntry = nameEntry;
    header.typeEntry = typeEntry;
    header.parentEntry = parentEntry;
    header.particleEventCount = static_cast<std::uint32_t>(particleEvents.size());
    header.soundEventCount = static_cast<std::uint32_t>(soundEvents.size());
    WriteValueElement(file, header);
    // An empty list writes no element at all, as Read expects for a count of 0.
    if (!systemStrings.empty())
        WriteVectorElement(file, systemStrings);
    for (const ParticleTrackEvent& event : particleEvents)
        event.Write(file);
    for (const SoundTrackEvent& event : soundEvents)
        event.Write(file);
}

void PackClipRecord::Clear()
{
    // Only the lists are emptied; the counts, length and entry indices keep their values.
    systemStrings.clear();
    particleEvents.clear();
    soundEvents.clear();
}
