#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

// The memory of one surface or volume, with Direct3D's lock rules: one lock at
// a time, rectangles inside the image, DISCARD only where the creator allows
// it (its contents are then undefined: filled with 0xCD), NOOVERWRITE never,
// READONLY hands out a copy whose changes are dropped at unlock.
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
    std::vector<std::byte>& Bytes() { return bytes_; }
    const std::vector<std::byte>& Bytes() const { return bytes_; }
    // Contents lost: a default-pool resource after a device reset, say.
    void Clear() { std::fill(bytes_.begin(), bytes_.end(), std::byte{0}); }

private:
    D3DFORMAT format_;
    UINT width_, height_, depth_;
    Rules rules_;
    size_t rowPitch_ = 0;
    size_t slicePitch_ = 0;
    std::vector<std::byte> bytes_;
    bool locked_ = false;
    bool readOnly_ = false;
    D3DBOX lockedBox_{};
    std::vector<std::byte> readOnlyCopy_;
};

// A rectangle as a one-slice box.
D3DBOX BoxFromRect(const RECT& rect);
