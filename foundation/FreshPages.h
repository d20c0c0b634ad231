#pragma once
#include <cstddef>
#include <vector>

// Puts the whole pages of fresh storage [start, start + bytes) in place with
// one call instead of a fault per page at the first touch; a first touch
// from the program can cost several times the work done on the page. Does
// nothing for less than a few pages, for storage whose last page is in
// place already, or where the system lacks the call.
void PrefaultPages(void* start, std::size_t bytes);

// Sizes `items` to `count` value-initialised items. Storage that must grow
// is allocated once, for exactly `count` items, and prefaulted.
template <typename T> void SizeFreshArray(std::vector<T>& items, std::size_t count)
{
    if (count > items.capacity()) {
        items.clear();
        items.reserve(count);
        PrefaultPages(items.data(), count * sizeof(T));
    }
    items.resize(count);
}
