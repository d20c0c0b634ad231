#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Sound files held whole in memory, found by name without regard to case.
class SampleCache {
public:
    struct Record {
        std::string fileName;
        std::uint32_t key = 0;
        std::vector<std::uint8_t> image; // the whole file, as read
        float duration = 0.0f;
        std::uint32_t rate = 0;
        std::uint32_t format = 0; // Miles sample format
    };

    // The sum of the name's bytes, each ANDed with 0xDF.
    static std::uint32_t Key(const char* fileName);

    const Record* Find(const char* fileName) const;
    int IndexOf(const char* fileName) const;
    // Reads the file unless it is cached; adds a record only when the whole file was read.
    void Load(const char* fileName);
    void Clear();
    int Count() const { return static_cast<int>(records_.size()); }

private:
    std::vector<std::unique_ptr<Record>> records_; // images stay put while sources play them
};
