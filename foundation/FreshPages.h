#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Puts the whole pages of fresh storage [start, start + bytes) in place with
// one call instead of a fault per page at the first touch; a first touch
// from the program can cost several times the work done on the page. Does
// nothing for less than a few pages, for storage whose last page is in
// place already, or where the system lacks the call.
void PrefaultPages(void* start, std::size_t bytes);

// An allocator whose items made without a value are default-initialised:
// plain data is left as the storage holds it instead of being zeroed.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U> DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A vector whose resize() leaves new plain-data items unset, for arrays that
// are overwritten right after they are sized (a file read into them).
template <typename T> using DefaultInitVector = std::vector<T, DefaultInitAllocator<T>>;

// Equal to a std::vector of the same items.
template <typename T> bool operator==(const DefaultInitVector<T>& a, const std::vector<T>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Sizes `items` to `count` items: value-initialised in a std::vector, unset
// in a DefaultInitVector. Storage that must grow is allocated once, for
// exactly `count` items, and prefaulted.
template <typename T, typename Allocator> void SizeFreshArray(std::vector<T, Allocator>& items, std::size_t count)
{
    if (count > items.capacity()) {
        items.clear();
        items.reserve(count);
        PrefaultPages(items.data(), count * sizeof(T));
    }
    items.resize(count);
}
