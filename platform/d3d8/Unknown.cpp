/*
 * Counts references and leaves the end of an object's life to LastReferenceReleased; a Release at
 * count 0 changes nothing.
 */
#include "platform/d3d8/Unknown.h"

ULONG IUnknown::AddRef()
{
    return ++refs_;
}

ULONG IUnknown::Release()
{
    if (refs_ == 0)
        return 0;
    if (--refs_ > 0)
        return refs_;
    LastReferenceReleased();
    // Not refs_, as the object may be gone.
    return 0;
}

void IUnknown::LastReferenceReleased()
{
    delete this;
}

ULONG ReferenceCount(IUnknown* object)
{
    if (!object)
        return 0;
    object->AddRef();
    return object->Release();
}
