/*
 * Lends out a buffer's bytes under nested locks. Lock checks the request, then pushes an entry
 * with its range and flags; Unlock pops the newest entry and derives the changed range from it.
 */
#include "platform/d3d8/BufferStore.h"

#include <algorithm>

BufferStore::BufferStore(UINT length, DWORD usage) : usage_(usage), bytes_(length, std::byte{0})
{
}

HRESULT BufferStore::Lock(UINT offset, UINT size, DWORD flags, BYTE** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    UINT length = Length();
    // Size 0 at the very end is refused because nothing is left to lock, except in an empty
    // buffer.
    if (offset > length || (size == 0 && offset == length && length != 0))
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = length - offset;
    // Subtracting cannot wrap, since offset <= length holds here, while offset + size could. With
    // length 100 and offset 90, size 20 fails as 20 > 10.
    if (size > length - offset)
        return D3DERR_INVALIDCALL;
    bool readOnly = (flags & D3DLOCK_READONLY) != 0;
    if ((flags & D3DLOCK_DISCARD) && !(usage_ & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    if (readOnly && ((usage_ & D3DUSAGE_WRITEONLY) || (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE))))
        return D3DERR_INVALIDCALL;

    if (flags & D3DLOCK_DISCARD)
        std::fill(bytes_.begin(), bytes_.end(), std::byte{0xCD});
    Lock_ lock{offset, size, flags, readOnly, {}};
    std::byte* base = bytes_.data();
    if (readOnly) {
        lock.copy.assign(bytes_.begin() + offset, bytes_.begin() + offset + size);
        base = lock.copy.data() - offset;
    }
    *data = reinterpret_cast<BYTE*>(base + offset);
    // Moving keeps the copy's storage where it is, so the pointer already given to the caller
    // stays valid until the unlock.
    locks_.push_back(std::move(lock));
    ++lockCount_;
    return D3D_OK;
}

HRESULT BufferStore::Unlock(std::optional<D3DBOX>& dirty)
{
    dirty.reset();
    if (locks_.empty())
        return D3DERR_INVALIDCALL;
    Lock_ lock = std::move(locks_.back());
    locks_.pop_back();
    --lockCount_;
    unlockedFlags_ = lock.flags;
    // Offset 16 and size 32 give a box from Left 16 to Right 48, one row high and one deep.
    if (!lock.readOnly)
        dirty = D3DBOX{lock.offset, 0, lock.offset + lock.size, 1, 0, 1};
    return D3D_OK;
}
