/*
 * Stores strings in a vector and compares them through CompareNoCase for order, lookup and
 * uniqueness alike, so two strings that differ only in case count as equal everywhere. Add first
 * asks Find when duplicates are barred, then appends and, for a sorted list, sorts again and works
 * out where the string went. Find relies on the order that Add and SetSorted set up.
 */
#include "foundation/SortedStringList.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <cstring>

namespace {

bool SortsBelow(const std::string& a, const std::string& b)
{
    return CompareNoCase(a, b) < 0;
}

} // namespace

SortedStringList::SortedStringList(bool allowDuplicates, bool keepSorted)
    : allowDuplicates_(allowDuplicates), keepSorted_(keepSorted)
{
}

int SortedStringList::Add(const char* text)
{
    if (!text)
        return -1;
    if (!allowDuplicates_) {
        int existing = Find(text);
        if (existing >= 0)
            return existing;
    }
    strings_.emplace_back(text);
    // Unsorted, the new string stays at the end; with a single string there is nothing to sort.
    if (!keepSorted_ || strings_.size() < 2)
        return GetCount() - 1;
    // A stable sort leaves the new string last among those equal to it.
    std::string added = strings_.back();
    Sort();
    // Sorting moves strings, so the place is searched for again. Adding "b" to "a", "B" gives "a",
    // "B", "b"; upper_bound returns position 3, and the new string is at 2.
    auto after = std::upper_bound(strings_.begin(), strings_.end(), added, SortsBelow);
    return static_cast<int>(after - strings_.begin()) - 1;
}

int SortedStringList::Find(const char* text) const
{
    if (!text)
        return -1;
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        int order = CompareNoCase(strings_[i], text);
        if (order == 0)
            return static_cast<int>(i);
        if (keepSorted_ && order > 0)
            return -1;
    }
    return -1;
}

const char* SortedStringList::GetAt(int i) const
{
    return Valid(i) ? strings_[i].c_str() : nullptr;
}

int SortedStringList::CopyAt(int i, char* buffer, std::size_t capacity) const
{
    if (capacity > 0)
        buffer[0] = '\0';
    // A string as long as the capacity is refused because its NUL needs a byte too: "abc" takes a
    // capacity of 4. A capacity of 0 refuses every string.
    if (!Valid(i) || strings_[i].size() >= capacity)
        return -1;
    std::memcpy(buffer, strings_[i].c_str(), strings_[i].size() + 1);
    return 1;
}

int SortedStringList::LengthAt(int i) const
{
    return Valid(i) ? static_cast<int>(strings_[i].size()) : -1;
}

void SortedStringList::SetAt(int i, const char* text)
{
    // In a sorted list the added string may land at another index than i, and a barred duplicate
    // adds nothing.
    if (i == GetCount())
        Add(text);
    else if (Valid(i) && text)
        strings_[i] = text;
}

void SortedStringList::RemoveAt(int i)
{
    if (Valid(i))
        strings_.erase(strings_.begin() + i);
}

void SortedStringList::RemoveAll()
{
    strings_.clear();
    strings_.shrink_to_fit();
}

void SortedStringList::Sort()
{
    std::stable_sort(strings_.begin(), strings_.end(), SortsBelow);
}

void SortedStringList::SetSorted(bool sorted)
{
    // Turning order on sorts at once, since Find then stops early; turning it off leaves the
    // strings where they are.
    keepSorted_ = sorted;
    if (sorted)
        Sort();
}
