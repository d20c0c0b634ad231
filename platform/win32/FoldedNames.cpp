/*
 * Looks names up by a hash of their folded bytes, in a table with linear probing. Assign and
 * Remove rebuild the table, while Add indexes just the new name as long as there is room. A
 * pointer from Find is into names_ and lasts only until the names next change.
 */
#include "platform/win32/FoldedNames.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <bit>

namespace {

std::uint64_t FoldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a of the folded bytes
    for (char c : name) {
        hash ^= static_cast<unsigned char>(AsciiToLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool FoldedEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

} // namespace

void FoldedNames::Assign(std::vector<std::string> names)
{
    names_ = std::move(names);
    Rebuild();
}

const std::string* FoldedNames::Find(std::string_view name) const
{
    // Before the first Assign or Add there are no slots, and the mask below would wrap round to
    // all ones.
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t hash = FoldedHash(name);
    const std::string* smallest = nullptr;
    for (std::size_t at = hash & mask; slots_[at].place != 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        const std::string& held = names_[slot.place - 1];
        // The low bits of the hash chose the slot, so the slot keeps the high 32, which can still
        // tell apart names that share a probe run.
        if (slot.hash != static_cast<std::uint32_t>(hash >> 32) || !FoldedEqual(held, name))
            continue;
        if (held == name)
            return &held;
        // A folded match does not end the search, since the exact name may lie further along the
        // run.
        if (!smallest || held < *smallest)
            smallest = &held;
    }
    return smallest;
}

void FoldedNames::Add(std::string_view name)
{
    const std::string* found = Find(name);
    if (found && *found == name)
        return;
    names_.emplace_back(name);
    // With 16 slots the ninth name makes 18 > 16, and Rebuild goes to 32 slots. The first Add to
    // an empty table also comes this way.
    if (names_.size() * 2 > slots_.size())
        Rebuild();
    else
        Index(names_.size() - 1);
}

void FoldedNames::Remove(std::string_view name)
{
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end())
        return;
    names_.erase(it);
    // Erasing moves the later names down one place, so the places held in the slots are no longer
    // right.
    Rebuild();
}

void FoldedNames::Index(std::size_t place)
{
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t hash = FoldedHash(names_[place]);
    std::size_t at = hash & mask;
    while (slots_[at].place != 0)
        at = (at + 1) & mask;
    slots_[at] = {static_cast<std::uint32_t>(place + 1), static_cast<std::uint32_t>(hash >> 32)};
}

// At most half the slots in use, so that probe runs stay short and end.
void FoldedNames::Rebuild()
{
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, names_.size() * 2)), Slot{});
    for (std::size_t place = 0; place < names_.size(); ++place)
        Index(place);
}
