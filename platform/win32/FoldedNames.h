#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names of one directory, found without regard to case: the names in one
// vector and an open-addressed table of their places, keyed by the hash of
// the case-folded name, so that every spelling of a name lies on one probe
// run; each slot keeps part of the hash, so that a probe compares few names.
class FoldedNames {
public:
    // Holds exactly these names (no two alike in every byte).
    void Assign(std::vector<std::string> names);

    // The exact name when it is held, else the smallest in byte order of
    // those that fold to the same; null when there is none.
    const std::string* Find(std::string_view name) const;

    // Adds the name unless it is held exactly; removes it when it is. Other
    // spellings stay.
    void Add(std::string_view name);
    void Remove(std::string_view name);

private:
    struct Slot {
        std::uint32_t place = 0; // in names_, + 1; 0 for a free slot
        std::uint32_t hash = 0;
    };

    void Index(std::size_t place);
    void Rebuild();

    std::vector<std::string> names_;
    std::vector<Slot> slots_; // a power of two long
};
