#pragma once
#include <memory>

// A short array of pointers whose storage is always exactly as large as asked:
// Add grows it by one element.
class SimplePtrArray {
public:
    SimplePtrArray() = default;
    SimplePtrArray(const SimplePtrArray&) = delete;
    SimplePtrArray& operator=(const SimplePtrArray&) = delete;

    void* Add(void* value);
    void* AddUnique(void* value);
    // Appends into reserved storage without growing; the new index, or -1
    // (nothing added) when no room is left.
    int AddReserved(void* value);
    int Find(const void* value) const;
    // Never below the count.
    void SetCapacity(int n);
    void RemoveAll();

    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    void* GetAt(int i) const { return storage_[i]; }

private:
    std::unique_ptr<void*[]> storage_;
    int count_ = 0;
    int capacity_ = 0;
};
