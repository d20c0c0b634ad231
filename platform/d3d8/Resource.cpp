/*
 * Sends each reference to whatever keeps the resource alive: its own count, its container or the
 * device. A free-standing resource has two counts, the caller's references and bindings_;
 * whichever of LastReferenceReleased and ReleaseBinding brings the second one to zero deletes it.
 * A resource kept by bindings alone holds no reference on the device.
 */
#include "platform/d3d8/Resource.h"

#include "platform/d3d8/Device.h"

IDirect3DResource8::IDirect3DResource8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life,
                                       IDirect3DResource8* container)
    : owner_(&owner), desc_(std::move(desc)), life_(life), container_(container)
{
    if (life_ == ResourceLife::FreeStanding) {
        deviceRef_ = owner.Device();
        deviceRef_->AddRef();
    } else {
        DropInitialReference();
    }
}

IDirect3DResource8::~IDirect3DResource8()
{
    owner_->ResourceDestroyed(*this);
    if (deviceRef_)
        deviceRef_->Release(); // last: the device may go with it
}

ULONG IDirect3DResource8::AddRef()
{
    switch (life_) {
    case ResourceLife::Contained:
        return container_->AddRef();
    case ResourceLife::Implicit:
        owner_->Device()->AddRef();
        return IUnknown::AddRef();
    case ResourceLife::FreeStanding:
        break;
    }
    // The caller can take up again a resource that only a binding kept alive, so the device
    // reference given back at count 0 must be renewed.
    if (References() == 0) {
        deviceRef_ = owner_->Device();
        deviceRef_->AddRef();
    }
    return IUnknown::AddRef();
}

ULONG IDirect3DResource8::Release()
{
    switch (life_) {
    case ResourceLife::Contained:
        return container_->Release();
    case ResourceLife::Implicit: {
        // A surplus Release must not take from the device a reference that AddRef never added.
        if (References() == 0)
            return 0;
        // The count is saved first: the device may go with its last reference and take this object
        // along, so no member is touched after that.
        ULONG left = IUnknown::Release();
        owner_->Device()->Release();
        return left;
    }
    case ResourceLife::FreeStanding:
        break;
    }
    return IUnknown::Release();
}

void IDirect3DResource8::LastReferenceReleased()
{
    if (life_ != ResourceLife::FreeStanding)
        return;
    IDirect3DDevice8* device = deviceRef_;
    // Cleared before the delete, or the destructor would release the device as well. The local
    // copy outlives this object, and the device is released last because the destructor still
    // calls owner_.
    deviceRef_ = nullptr;
    if (bindings_ == 0)
        delete this;
    if (device)
        device->Release();
}

ULONG IDirect3DResource8::CallerReferences() const
{
    return life_ == ResourceLife::Contained ? container_->CallerReferences() : References();
}

void IDirect3DResource8::AddBinding()
{
    if (life_ == ResourceLife::Contained)
        container_->AddBinding();
    else if (life_ == ResourceLife::FreeStanding)
        ++bindings_;
}

// Bindings of implicit resources are not counted, and a surplus release of a free-standing one
// does nothing.
void IDirect3DResource8::ReleaseBinding()
{
    if (life_ == ResourceLife::Contained) {
        container_->ReleaseBinding();
    } else if (life_ == ResourceLife::FreeStanding && bindings_ > 0) {
        if (--bindings_ == 0 && References() == 0)
            delete this;
    }
}

HRESULT IDirect3DResource8::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = owner_->Device();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DResource8::Record(const char* call, std::vector<std::string> args, HRESULT result) const
{
    owner_->ResourceCall(*this, call, std::move(args), result);
    return result;
}
