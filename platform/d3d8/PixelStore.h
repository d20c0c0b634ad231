#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

// An allocator whose resize() leaves new items as the memory holds them.
template <typename T> struct UnclearedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U> UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<std::byte, UnclearedAllocator<std::byte>>;

// The memory of one surface or volume, with Direct3D's lock rules: one lock at
// a time, rectangles inside the image, DISCARD only where the creator allows
// it (its contents are then undefined: filled with 0xCD), NOOVERWRITE never,
// READONLY hands out a copy whose changes are dropped at unlock.
// A new image reads as zeros; it is cleared when it is first looked at or
// locked, unless the first lock is LockToOverwrite.
class PixelStore {
public:
    struct Rules {
        bool lockable = true;
        bool discardAllowed = false; // dynamic resources
        UINT rowPadding = 0;         // extra bytes at the end of every row
    };

    PixelStore(D3DFORMAT format, UINT width, UINT height, UINT depth, Rules rules);

    struct Mapping {
        std::byte* bits = nullptr;
        int rowPitch = 0;
        int slicePitch = 0;
    };
    // A box of null is the whole image; the result is D3D_OK or D3DERR_INVALIDCALL.
    HRESULT Lock(const D3DBOX* box, DWORD flags, Mapping& mapping);
    // Not part of Direct3D: a lock of the whole image, without flags, whose
    // holder writes every pixel before it unlocks; an image never written is
    // not cleared first (only the bytes past each row's pixels are).
    HRESULT LockToOverwrite(Mapping& mapping);
    // The box that may have changed (none after a READONLY lock), or an error.
    HRESULT Unlock(std::optional<D3DBOX>& dirty);

    D3DFORMAT Format() const { return format_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    UINT Depth() const { return depth_; }
    int RowPitch() const { return static_cast<int>(rowPitch_); }
    int SlicePitch() const { return static_cast<int>(slicePitch_); }
    bool Locked() const { return locked_; }
    bool Lockable() const { return rules_.lockable; }
    // The image itself (backends read it, tests inspect it).
    PixelBytes& Bytes()
    {
        Define();
        return bytes_;
    }
    const PixelBytes& Bytes() const
    {
        Define();
        return bytes_;
    }
    // Contents lost: a default-pool resource after a device reset, say.
    void Clear()
    {
        defined_ = false;
        Define();
    }

private:
    // Zeros for an image that nothing has written yet.
    void Define() const;
    HRESULT Map(const D3DBOX& box, DWORD flags, Mapping& mapping);

    D3DFORMAT format_;
    UINT width_, height_, depth_;
    Rules rules_;
    size_t rowPitch_ = 0;
    size_t slicePitch_ = 0;
    // Written on first sight when nothing has defined them yet.
    mutable PixelBytes bytes_;
    mutable bool defined_ = false;
    bool locked_ = false;
    bool readOnly_ = false;
    D3DBOX lockedBox_{};
    PixelBytes readOnlyCopy_;
};

// A rectangle as a one-slice box.
D3DBOX BoxFromRect(const RECT& rect);
