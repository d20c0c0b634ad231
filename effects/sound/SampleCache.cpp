/*
 * Holds sound files in memory and finds them by a linear search over name keys. Load fills a
 * record completely before adding it, so Find cannot return a half-read file.
 */
#include "effects/sound/SampleCache.h"

#include "effects/sound/SoundFileInfo.h"
#include "foundation/FileStream.h"

#include <strings.h>

std::uint32_t SampleCache::Key(const char* fileName)
{
    std::uint32_t key = 0;
    // The mask clears the case bit, so 'a' and 'A' both add 0x41. The sum ignores order: "ab" and
    // "ba" share 0x83, so a matching key still needs the full name comparison.
    for (const char* p = fileName; *p; ++p)
        key += static_cast<unsigned char>(*p) & 0xDFu;
    return key;
}

const SampleCache::Record* SampleCache::Find(const char* fileName) const
{
    const int index = IndexOf(fileName);
    return index < 0 ? nullptr : records_[static_cast<std::size_t>(index)].get();
}

int SampleCache::IndexOf(const char* fileName) const
{
    const std::uint32_t key = Key(fileName);
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->key == key && strcasecmp(records_[i]->fileName.c_str(), fileName) == 0)
            return static_cast<int>(i);
    return -1;
}

void SampleCache::Load(const char* fileName)
{
    if (Find(fileName))
        return;
    FileStream file(fileName, kFileRead);
    if (!file.IsOpen())
        return;
    auto record = std::make_unique<Record>();
    GetSoundFileInfo(fileName, &record->duration, &record->rate, &record->format);
    record->image.resize(file.GetSize());
    const auto size = static_cast<std::uint32_t>(record->image.size());
    if (file.Read(record->image.data(), size) != size)
        return;
    record->fileName = fileName;
    record->key = Key(fileName);
    records_.push_back(std::move(record));
}

void SampleCache::Clear()
{
    // SoundBank::Clear calls this last, because sources play from these images.
    records_.clear();
}
