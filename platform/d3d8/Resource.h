#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/Unknown.h"

#include <concepts>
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

// The device side of every resource: the backend learns of unlocks and
// destruction, and records the resource calls in its log.
class ResourceOwner {
public:
    virtual IDirect3DDevice8* Device() = 0;
    // Whether ResourceCall keeps what it is given.
    virtual bool Logging() const = 0;
    // A resource call finished with this result; args are already formatted.
    virtual void ResourceCall(const IDirect3DResource8& resource, const char* call,
                              std::vector<std::string> args, HRESULT result) = 0;
    // The bytes of subresource `sub` inside `dirty` may have changed (not after READONLY locks).
    virtual void ResourceUnlocked(IDirect3DResource8& resource, UINT sub, const D3DBOX& dirty) = 0;
    virtual void ResourceDestroyed(IDirect3DResource8& resource) = 0;

protected:
    ~ResourceOwner() = default;
};

// How a resource lives; see IDirect3DResource8.
enum class ResourceLife { FreeStanding, Contained, Implicit };

struct ResourceDesc {
    D3DRESOURCETYPE type = D3DRTYPE_SURFACE;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    std::string name; // "texture3", "texture3.level1", "backbuffer"
};

// Base of every resource, in one of three kinds of life:
// - free-standing (textures, buffers, depth and image surfaces): counted by
//   AddRef and Release and by the device's bindings (SetTexture and the like,
//   which do not show in the count); it holds a reference on its device while
//   the caller holds one on it and is deleted when neither the caller nor a
//   binding holds it;
// - contained (texture levels, cube faces): counts with its container, which deletes it;
// - implicit (the device's back buffer and automatic depth buffer): owned and
//   deleted by the device; its references count on the device as well, and
//   its own count tells the device whether the caller still holds it.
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
    IDirect3DResource8* Container() const { return container_; }
    // References the caller holds (the container's for contained resources).
    ULONG CallerReferences() const;
    // Bindings of a device; they keep the resource (or its container) alive.
    void AddBinding();
    void ReleaseBinding();
    std::unique_ptr<BackendObject> backend;

protected:
    // container: the texture of a contained resource, else null.
    IDirect3DResource8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life,
                       IDirect3DResource8* container = nullptr);
    void LastReferenceReleased() override;
    // Formats a call for the owner's log and passes the result through.
    HRESULT Record(const char* call, std::vector<std::string> args, HRESULT result) const;
    // The same for calls made around every batch: `format` makes the arguments
    // only when the owner logs calls.
    template <std::invocable Format>
    HRESULT Record(const char* call, const Format& format, HRESULT result) const
    {
        return Record(call, owner_->Logging() ? format() : std::vector<std::string>{}, result);
    }

private:
    ResourceOwner* owner_;
    ResourceDesc desc_;
    ResourceLife life_;
    IDirect3DResource8* container_;
    IDirect3DDevice8* deviceRef_ = nullptr;
    ULONG bindings_ = 0;
};
