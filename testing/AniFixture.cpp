/*
 * Turns the description of an animation in FixtureAni into the chunks of an .ani file.
 * MakeAniChunks assembles the list, with helpers for the system and timekey chunks;
 * MakeAniFileBytes serialises it and WriteAniFixture stores it under a path. Tests can stop at the
 * chunk list, find a chunk by name and alter it before serialising. The name, meshinfo and timekey
 * chunks all follow the order of ani.objects, so an object's index links its entries across them.
 */
#include "testing/AniFixture.h"

#include "testing/TempDir.h"

#include <cmath>

namespace {

// An 8-byte record header: the type, then how many text elements follow it.
std::string Record(std::uint32_t type, std::uint32_t count) { return U32Bytes(type) + U32Bytes(count); }

FixtureChunk SystemChunk(const FixtureAni& ani)
{
    // Records come in the order 3, 4, 1, and one without content is left out entirely. With none
    // of them set, the chunk is still returned, without elements.
    FixtureChunk chunk{"system", -1, {}};
    if (ani.systemText) {
        chunk.elements.push_back(Record(3, 1));
        chunk.elements.push_back(TextElement(*ani.systemText));
    }
    if (!ani.systemStrings.empty()) {
        chunk.elements.push_back(Record(4, static_cast<std::uint32_t>(ani.systemStrings.size())));
        for (const std::string& text : ani.systemStrings)
            chunk.elements.push_back(TextElement(text));
    }
    if (!ani.listedNames.empty()) {
        chunk.elements.push_back(Record(1, static_cast<std::uint32_t>(ani.listedNames.size())));
        for (const std::string& text : ani.listedNames)
            chunk.elements.push_back(TextElement(text));
    }
    return chunk;
}

FixtureChunk TimekeyChunk(const FixtureAni& ani)
{
    FixtureChunk chunk{"timekey", -1, {}};
    for (const FixtureAniObject& o : ani.objects) {
        chunk.elements.push_back(BytesOf(o.scaleTimes));
        chunk.elements.push_back(BytesOf(o.scales));
        // The empty elements keep the third and fourth places, so the rotation times stay at the
        // fifth of an object's eight elements.
        chunk.elements.push_back("");
        chunk.elements.push_back("");
        chunk.elements.push_back(BytesOf(o.rotationTimes));
        chunk.elements.push_back(BytesOf(o.rotations));
        chunk.elements.push_back(BytesOf(o.translationTimes));
        chunk.elements.push_back(BytesOf(o.translations));
    }
    if (!ani.longForm)
        return chunk;
    // The long form adds six elements per object after the eight-element groups of all objects,
    // not next to each group: with two objects, elements 0 to 15 are the keys and 16 to 27 the
    // slerp values.
    for (const FixtureAniObject& o : ani.objects) {
        std::vector<std::uint8_t> negate;
        std::vector<float> angles;
        std::vector<float> inverseSines;
        // One entry for each pair of neighbouring keys: 3 rotations give 2 entries, and 0 or 1
        // rotation gives empty elements.
        for (std::size_t j = 1; j < o.rotations.size(); ++j) {
            std::uint8_t n = 0;
            float angle = 0.0f;
            float inverseSine = 0.0f;
            o.rotations[j - 1].PrepareSlerp(o.rotations[j], n, angle, inverseSine);
            negate.push_back(n);
            angles.push_back(angle);
            inverseSines.push_back(inverseSine);
        }
        chunk.elements.insert(chunk.elements.end(), {"", "", "", BytesOf(negate), BytesOf(angles), BytesOf(inverseSines)});
    }
    return chunk;
}

} // namespace

// The terminating zero is part of the element, so an empty text takes one byte and differs from an
// empty element.
std::string TextElement(const std::string& text) { return text + '\0'; }

void FixtureAniObject::ClearKeys()
{
    scaleTimes.clear();
    scales.clear();
    rotationTimes.clear();
    rotations.clear();
    translationTimes.clear();
    translations.clear();
}

FixtureAniObject SteppedAniObject(const std::string& name, std::int32_t parent, int keys)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    // A new object already has one default key per track; left in place, it would come before the
    // stepped keys and make the count one too high.
    o.ClearKeys();
    for (int k = 0; k < keys; ++k) {
        const float f = static_cast<float>(k);
        o.scaleTimes.push_back(250 * k);
        o.scales.push_back({1.0f + 0.1f * f, 1.0f, 1.0f});
        o.rotationTimes.push_back(250 * k);
        // A unit quaternion for a turn of 0.8 * k radians about y, since it holds the half angle.
        // Key 2 is at 500 ms with a turn of 1.6, an x scale of 1.2 and a translation of (2, 0,
        // -2).
        o.rotations.push_back({0.0f, std::sin(0.4f * f), 0.0f, std::cos(0.4f * f)});
        o.translationTimes.push_back(250 * k);
        o.translations.push_back({f, 0.0f, -f});
    }
    return o;
}

std::vector<FixtureChunk> MakeAniChunks(const FixtureAni& ani)
{
    std::vector<FixtureChunk> chunks;
    if (ani.hasSystemChunk)
        chunks.push_back(SystemChunk(ani));
    FixtureChunk names{"name", -1, {}};
    FixtureChunk info{"meshinfo", -1, {}};
    for (const FixtureAniObject& o : ani.objects) {
        names.elements.push_back(TextElement(o.name));
        // The cast keeps the bits of the signed parent, so -1 is written as 0xFFFFFFFF.
        info.elements.push_back(U32Bytes(o.flags) + U32Bytes(static_cast<std::uint32_t>(o.parent)));
    }
    chunks.push_back(names);
    if (ani.lengthMs)
        chunks.push_back({"animation", -1, {U32Bytes(static_cast<std::uint32_t>(*ani.lengthMs))}});
    chunks.push_back(info);
    chunks.push_back(TimekeyChunk(ani));
    // A track starts with its event count as an element of its own, then three elements per event,
    // so two events make 7 elements. Without events the chunk is omitted rather than written with
    // a count of 0.
    if (!ani.particleEvents.empty()) {
        FixtureChunk track{"particle_track", -1, {U32Bytes(static_cast<std::uint32_t>(ani.particleEvents.size()))}};
        for (const FixtureParticleEvent& e : ani.particleEvents)
            track.elements.insert(track.elements.end(), {U32Bytes(e.objectIndex), BytesOfValue(e.time), TextElement(e.name)});
        chunks.push_back(track);
    }
    if (!ani.soundEvents.empty()) {
        FixtureChunk track{"sound_track", -1, {U32Bytes(static_cast<std::uint32_t>(ani.soundEvents.size()))}};
        // Six elements per event here; kind is a single byte, unlike the four-byte parameters and
        // loop count.
        for (const FixtureSoundEvent& e : ani.soundEvents)
            track.elements.insert(track.elements.end(), {BytesOfValue(e.kind), U32Bytes(e.parameter1), U32Bytes(e.parameter2),
                U32Bytes(e.loopCount), BytesOfValue(e.time), TextElement(e.name)});
        chunks.push_back(track);
    }
    return chunks;
}

std::string MakeAniFileBytes(const FixtureAni& ani) { return MakeChunkFileBytes(MakeAniChunks(ani)); }

void WriteAniFixture(const std::string& path, const FixtureAni& ani) { WriteFileBytes(path, MakeAniFileBytes(ani)); }

FixtureChunk* FindFixtureChunk(std::vector<FixtureChunk>& chunks, const std::string& name)
{
    // The first match wins. The pointer refers into the caller's vector, so adding or removing
    // chunks can invalidate it.
    for (FixtureChunk& chunk : chunks)
        if (chunk.name == name)
            return &chunk;
    return nullptr;
}
