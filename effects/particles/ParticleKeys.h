#pragma once
#include "effects/particles/ParticleProperties.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// A particle's own copy of its emitter's keys, in the room its slot keeps
// right after the particle; a copy longer than the room goes to the heap.
class ParticleKeys {
public:
    explicit ParticleKeys(std::span<PropertyKey> room)
        : data_(room.data()), capacity_(static_cast<std::uint32_t>(room.size()))
    {
    }
    ParticleKeys(const ParticleKeys&) = delete;
    ParticleKeys& operator=(const ParticleKeys&) = delete;

    // Copies keys whose times are, or are not, those of the emitter's keys.
    void Assign(std::span<const PropertyKey> keys, bool emitterTimes)
    {
        if (keys.size() > capacity_) {
            heap_ = std::make_unique_for_overwrite<PropertyKey[]>(keys.size());
            data_ = heap_.get();
            capacity_ = static_cast<std::uint32_t>(keys.size());
        }
        std::copy(keys.begin(), keys.end(), data_);
        size_ = static_cast<std::uint32_t>(keys.size());
        emitterTimes_ = emitterTimes;
    }
    ParticleKeys& operator=(std::span<const PropertyKey> keys)
    {
        Assign(keys, false);
        return *this;
    }

    // Whether the times are those of the emitter's keys, for which the
    // emitter's prepared steps hold.
    bool EmitterTimes() const { return emitterTimes_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    PropertyKey* data() { return data_; }
    const PropertyKey* data() const { return data_; }
    PropertyKey& operator[](std::size_t i) { return data_[i]; }
    const PropertyKey& operator[](std::size_t i) const { return data_[i]; }
    PropertyKey* begin() { return data_; }
    PropertyKey* end() { return data_ + size_; }
    const PropertyKey* begin() const { return data_; }
    const PropertyKey* end() const { return data_ + size_; }

private:
    PropertyKey* data_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_;
    bool emitterTimes_ = false;
    std::unique_ptr<PropertyKey[]> heap_;
};
