#pragma once
#include "platform/win32/WinTypes.h"

// Reference counting shared by every Direct3D interface. An object starts with
// one reference and destroys itself when the last one is released. Objects
// that live inside another (a texture's surfaces, a device's back buffer)
// override the counting to follow their owner.
class IUnknown {
public:
    IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;
    virtual ~IUnknown() = default;

    virtual ULONG AddRef();
    virtual ULONG Release();

protected:
    // Called when the count reaches 0; deletes the object unless overridden.
    virtual void LastReferenceReleased();
    ULONG References() const { return refs_; }
    // For objects owned by another: they start without references of their own.
    void DropInitialReference() { refs_ = 0; }

private:
    ULONG refs_ = 1;
};

// Releases and clears an interface pointer when it is set.
template <class T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Current reference count of an object, for tests and checks (AddRef, then Release).
ULONG ReferenceCount(IUnknown* object);
