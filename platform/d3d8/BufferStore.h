#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

// The bytes of a vertex or index buffer, with Direct3D's lock rules: locks
// may nest; a range must lie inside the buffer (size 0 is the rest of it from
// the offset); DISCARD only on dynamic buffers (the contents are then
// undefined: filled with 0xCD); READONLY never on write-only buffers and hands
// out a copy whose changes are dropped; NOOVERWRITE keeps the contents.
class BufferStore {
public:
    BufferStore(UINT length, DWORD usage);

    HRESULT Lock(UINT offset, UINT size, DWORD flags, BYTE** data);
    // The byte range that may have changed since the matching lock (none after READONLY).
    HRESULT Unlock(std::optional<D3DBOX>& dirty);
    // The flags of the lock that the last successful Unlock ended.
    DWORD UnlockedFlags() const { return unlockedFlags_; }

    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    int LockCount() const { return lockCount_; }
    std::vector<std::byte>& Bytes() { return bytes_; }
    const std::vector<std::byte>& Bytes() const { return bytes_; }
    void Clear() { std::fill(bytes_.begin(), bytes_.end(), std::byte{0}); }

private:
    struct Lock_ {
        UINT offset, size;
        DWORD flags;
        bool readOnly;
        std::vector<std::byte> copy;
    };
    DWORD usage_;
    std::vector<std::byte> bytes_;
    std::vector<Lock_> locks_;
    int lockCount_ = 0;
    DWORD unlockedFlags_ = 0;
};
