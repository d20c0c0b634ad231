/*
 * Hands buffer locks to the byte store and records each call with its result; Unlock also tells
 * the owner which bytes may have changed.
 */
#include "platform/d3d8/BufferResource.h"

#include "platform/d3d8/CallFormat.h"

HRESULT BufferResource::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    HRESULT hr = store_.Lock(offset, size, flags, data);
    return Record("Lock", [&] { return std::vector<std::string>{Name(), Dec(offset), Dec(size), Hex(flags)}; }, hr);
}

HRESULT BufferResource::Unlock()
{
    std::optional<D3DBOX> dirty;
    HRESULT hr = store_.Unlock(dirty);
    // Empty after a failed unlock or a read-only lock, so the owner hears only of possible writes.
    if (dirty)
        Owner().ResourceUnlocked(*this, 0, *dirty);
    return Record("Unlock", [&] { return std::vector<std::string>{Name()}; }, hr);
}
