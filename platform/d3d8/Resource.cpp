#include "platform/d3d8/Resource.h"

#include "platform/d3d8/Device.h"

IDirect3DResource8::IDirect3DResource8(ResourceOwner& owner, ResourceDesc desc, IUnknown* countWith)
    : owner_(&owner), desc_(std::move(desc)), countWith_(countWith)
{
    if (!countWith_) {
        deviceRef_ = owner.Device();
        deviceRef_->AddRef();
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
    return countWith_ ? countWith_->AddRef() : IUnknown::AddRef();
}

ULONG IDirect3DResource8::Release()
{
    return countWith_ ? countWith_->Release() : IUnknown::Release();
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
