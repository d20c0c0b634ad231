/*
 * Converts property records and keys between their structs and packed bytes, field by field at
 * fixed offsets, so struct padding never reaches the bytes. The writers and readers mirror each
 * other: a changed offset or element size must be changed in both.
 */
#include "editor/particles/PropertyBytes.h"

#include "effects/particles/ParticleBytes.h"

std::vector<std::uint8_t> PropertyRecordBytes(const std::vector<PropertyRecord>& records)
{
    std::vector<std::uint8_t> bytes(records.size() * 8);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint8_t* b = bytes.data() + i * 8;
        StoreField(b, 0, records[i].code);
        b[4] = records[i].firstKey;
        b[5] = records[i].keyCount;
        b[6] = records[i].reserved;
        b[7] = records[i].editorFlags;
    }
    return bytes;
}

std::vector<std::uint8_t> PropertyKeyBytes(const std::vector<PropertyKey>& keys)
{
    std::vector<std::uint8_t> bytes(keys.size() * 12);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::uint8_t* b = bytes.data() + i * 12;
        StoreField(b, 0, keys[i].time);
        StoreField(b, 4, keys[i].value);
        StoreField(b, 8, keys[i].variance);
    }
    return bytes;
}

std::vector<PropertyRecord> ReadPropertyRecords(const std::uint8_t* bytes, std::size_t size)
{
    // Division drops the remainder: 20 bytes give 2 records and the last 4 are ignored; size 0
    // gives none and `bytes` is not read.
    std::vector<PropertyRecord> records(size / 8);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::uint8_t* b = bytes + i * 8;
        records[i] = {LoadField<std::uint32_t>(b, 0), b[4], b[5], b[6], b[7]};
    }
    return records;
}

std::vector<PropertyKey> ReadPropertyKeys(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<PropertyKey> keys(size / 12);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint8_t* b = bytes + i * 12;
        // Value and variance are carried as raw 32-bit patterns; their meaning depends on the
        // property's kind.
        keys[i] = {LoadField<float>(b, 0), LoadField<std::uint32_t>(b, 4), LoadField<std::uint32_t>(b, 8)};
    }
    return keys;
}
