#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/Unknown.h"

#include <memory>
#include <string>
#include <vector>

class IDirect3DDevice8;
class IDirect3DResource8;

// What a backend keeps per resource (a GL object, say); destroyed with the resource.
class BackendObject {
public:
    virtual ~BackendObject() = default;
};

// The device side of every resource: the backend learns of locks, unlocks and
// destruction, and records the resource calls in its log.
class ResourceOwner {
public:
    virtual IDirect3DDevice8* Device() = 0;
    // A resource call finished with this result; args are already formatted.
    virtual void ResourceCall(const IDirect3DResource8& resource, const char* call,
                              std::vector<std::string> args, HRESULT result) = 0;
    // The bytes of subresource `sub` inside `dirty` may have changed (not after READONLY locks).
    virtual void ResourceUnlocked(IDirect3DResource8& resource, UINT sub, const D3DBOX& dirty) = 0;
    virtual void ResourceDestroyed(IDirect3DResource8& resource) = 0;

protected:
    ~ResourceOwner() = default;
};

struct ResourceDesc {
    D3DRESOURCETYPE type = D3DRTYPE_SURFACE;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    std::string name; // "texture3", "texture3.level1", "backbuffer"
};

// Base of every resource. A free-standing resource holds a reference on its
// device for as long as it lives and deletes itself with its last reference.
// A resource that lives inside another object (texture levels and cube faces
// inside their texture, the back buffer inside the device) counts with that
// object instead and is deleted by it.
class IDirect3DResource8 : public IUnknown {
public:
    ~IDirect3DResource8() override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetDevice(IDirect3DDevice8** device);
    D3DRESOURCETYPE GetType() const { return desc_.type; }

    // Not part of Direct3D: what backends, checks and the call log use.
    const ResourceDesc& Desc() const { return desc_; }
    const std::string& Name() const { return desc_.name; }
    ResourceOwner& Owner() const { return *owner_; }
    std::unique_ptr<BackendObject> backend;

protected:
    // countWith: the object whose count this one follows, or null for a free-standing resource.
    IDirect3DResource8(ResourceOwner& owner, ResourceDesc desc, IUnknown* countWith);
    // Formats a call for the owner's log and passes the result through.
    HRESULT Record(const char* call, std::vector<std::string> args, HRESULT result) const;

private:
    ResourceOwner* owner_;
    ResourceDesc desc_;
    IUnknown* countWith_;
    IDirect3DDevice8* deviceRef_ = nullptr;
};
