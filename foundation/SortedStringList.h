#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A list of string copies with optional uniqueness and optional order; both
// compare without regard to case.
class SortedStringList {
public:
    SortedStringList(bool allowDuplicates, bool keepSorted);

    // The new string's index; without duplicates allowed, the index of an
    // equal string already present. -1 for null.
    int Add(const char* text);
    // Index of a string equal to the text, or -1. A sorted list is scanned
    // only up to the first string that sorts above the text.
    int Find(const char* text) const;
    const char* GetAt(int i) const;
    // Copies string i with its NUL and returns 1; -1 for a bad index or a
    // buffer too small, leaving an empty text in a buffer of any room.
    int CopyAt(int i, char* buffer, std::size_t capacity) const;
    int LengthAt(int i) const;
    // i == count adds as Add does; i < count replaces without re-sorting.
    void SetAt(int i, const char* text);
    void RemoveAt(int i);
    void RemoveAll();
    void Sort();
    void SetAllowDuplicates(bool allow) { allowDuplicates_ = allow; }
    void SetSorted(bool sorted);
    int GetCount() const { return static_cast<int>(strings_.size()); }

private:
    bool Valid(int i) const { return i >= 0 && i < GetCount(); }

    std::vector<std::string> strings_;
    bool allowDuplicates_;
    bool keepSorted_;
};
