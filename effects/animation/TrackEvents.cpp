/*
 * Stores and loads the events of a clip's tracks, one element per field with the name as text. In
 * memory a name is a handle into EventNameTable, so reading adds the text to that table and
 * writing looks it up. Read takes the fields in the order Write emits them, and the id is not
 * stored but given by the caller.
 */
#include "effects/animation/TrackEvents.h"

#include "effects/animation/ChunkElements.h"

namespace {

const char* EventName(NameHandle name)
{
    const char* text = name == kNoName ? nullptr : EventNameTable().GetName(name);
    return text ? text : "";
}

} // namespace

NameHandle ParticleTrackEvent::SetName(const char* text)
{
    name = EventNameTable().AddName(text);
    return name;
}

const char* ParticleTrackEvent::GetName() const { return EventName(name); }

void ParticleTrackEvent::Write(ChunkFile& file) const
{
    file.AddElement(&objectIndex, sizeof objectIndex);
    file.AddElement(&time, sizeof time);
    WriteTextElement(file, EventName(name));
}

bool ParticleTrackEvent::Read(ChunkFile& file, std::int32_t newId)
{
    std::uint32_t readIndex = 0;
    float readTime = 0.0f;
    // One more than the longest name, for its NUL.
    char text[kMaxEventNameLength + 1];
    bool ok = ReadValueElement(file, readIndex);
    // The read stands before "&& ok" so that it runs even after an earlier failure; the later
    // elements of this event are still consumed.
    ok = ReadValueElement(file, readTime) && ok;
    ok = ReadTextElement(file, text, kMaxEventNameLength) && ok;
    if (!ok)
        return false;
    objectIndex = readIndex;
    time = readTime;
    // The name enters the shared table only once all fields were read.
    SetName(text);
    id = newId;
    return true;
}

NameHandle SoundTrackEvent::SetName(const char* text)
{
    name = EventNameTable().AddName(text);
    return name;
}

const char* SoundTrackEvent::GetName() const { return EventName(name); }

void SoundTrackEvent::Write(ChunkFile& file) const
{
    file.AddElement(&kind, sizeof kind);
    file.AddElement(&parameter1, sizeof parameter1);
    file.AddElement(&parameter2, sizeof parameter2);
    file.AddElement(&loopCount, sizeof loopCount);
    file.AddElement(&time, sizeof time);
    WriteTextElement(file, EventName(name));
}

bool SoundTrackEvent::Read(ChunkFile& file, std::int32_t newId)
{
    // Fields collect in a temporary, so a failed read leaves this event unchanged.
    SoundTrackEvent read;
    char text[kMaxEventNameLength + 1];
    bool ok = ReadValueElement(file, read.kind);
    ok = ReadValueElement(file, read.parameter1) && ok;
    ok = ReadValueElement(file, read.parameter2) && ok;
    ok = ReadValueElement(file, read.loopCount) && ok;
    ok = ReadValueElement(file, read.time) && ok;
    ok = ReadTextElement(file, text, kMaxEventNameLength) && ok;
    if (!ok)
        return false;
    read.SetName(text);
    read.id = newId;
    *this = read;
    return true;
}

NameHandle NamedTrackEvent::SetName(const char* text)
{
    name = EventNameTable().AddName(text);
    return name;
}

const char* NamedTrackEvent::GetName() const { return EventName(name); }
