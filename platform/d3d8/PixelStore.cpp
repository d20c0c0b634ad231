/*
 * Lays out an image's rows and slices in one byte vector and hands out pointers into it, one lock
 * at a time. Lock and LockToOverwrite check the request, settle what undefined bytes hold and pass
 * on to Map, which records the box and whether the lock is read-only; Unlock uses both to report
 * what may have changed. Zeroing is put off until Define runs.
 */
#include "platform/d3d8/PixelStore.h"

#include "platform/d3d8/Formats.h"

#include <algorithm>

PixelStore::PixelStore(D3DFORMAT format, UINT width, UINT height, UINT depth, Rules rules)
    : format_(format), width_(width), height_(height), depth_(depth), rules_(rules)
{
    size_t rowBytes = FormatRowBytes(format, width);
    // Rounds rows up to 4 bytes: five pixels of 3 bytes take 15 bytes and get a pitch of 16,
    // before any padding.
    rowPitch_ = (rowBytes + 3) / 4 * 4 + rules.rowPadding;
    slicePitch_ = rowPitch_ * FormatRows(format, height);
    bytes_.resize(slicePitch_ * depth);
}

void PixelStore::Define() const
{
    if (!defined_)
        std::fill(bytes_.begin(), bytes_.end(), std::byte{0});
    defined_ = true;
}

HRESULT PixelStore::Lock(const D3DBOX* box, DWORD flags, Mapping& mapping)
{
    mapping = {};
    if (!rules_.lockable || locked_)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_NOOVERWRITE) || ((flags & D3DLOCK_DISCARD) && !rules_.discardAllowed))
        return D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_DISCARD) && (flags & D3DLOCK_READONLY))
        return D3DERR_INVALIDCALL;
    D3DBOX whole{0, 0, width_, height_, 0, depth_};
    D3DBOX b = box ? *box : whole;
    // Empty boxes are refused too. Map relies on these checks to keep its offset inside the image.
    if (b.Left >= b.Right || b.Top >= b.Bottom || b.Front >= b.Back || b.Right > width_ || b.Bottom > height_ ||
        b.Back > depth_)
        return D3DERR_INVALIDCALL;

    // Setting defined_ here keeps Define from zeroing the 0xCD bytes. The whole image is filled,
    // even when the box covers a part of it.
    if (flags & D3DLOCK_DISCARD) {
        std::fill(bytes_.begin(), bytes_.end(), std::byte{0xCD});
        defined_ = true;
    }
    Define();
    return Map(b, flags, mapping);
}

HRESULT PixelStore::LockToOverwrite(Mapping& mapping)
{
    mapping = {};
    if (!rules_.lockable || locked_)
        return D3DERR_INVALIDCALL;
    const size_t rowBytes = FormatRowBytes(format_, width_);
    // Setting defined_ below rules out a later clearing, so the bytes the holder won't write are
    // zeroed now: with 15 bytes of pixels and a pitch of 16, byte 15 of each row.
    if (!defined_ && rowPitch_ > rowBytes)
        for (size_t row = 0; row < bytes_.size(); row += rowPitch_)
            std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(row + rowBytes),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(row + rowPitch_), std::byte{0});
    defined_ = true;
    return Map({0, 0, width_, height_, 0, depth_}, 0, mapping);
}

HRESULT PixelStore::Map(const D3DBOX& b, DWORD flags, Mapping& mapping)
{
    readOnly_ = (flags & D3DLOCK_READONLY) != 0;
    std::byte* base = bytes_.data();
    if (readOnly_) {
        // The whole image is copied, not just the box, so the same pitches and offsets work for
        // either base.
        readOnlyCopy_ = bytes_;
        base = readOnlyCopy_.data();
    }
    FormatInfo info = DescribeFormat(format_);
    // Compressed formats are addressed by block: Left 8 gives column 2, and Left 10 rounds down to
    // the same block.
    UINT column = info.blockCompressed ? b.Left / 4 : b.Left;
    UINT row = info.blockCompressed ? b.Top / 4 : b.Top;
    mapping.bits = base + b.Front * slicePitch_ + row * rowPitch_ + column * info.bytesPerPixel;
    mapping.rowPitch = RowPitch();
    mapping.slicePitch = SlicePitch();
    locked_ = true;
    lockedBox_ = b;
    return D3D_OK;
}

HRESULT PixelStore::Unlock(std::optional<D3DBOX>& dirty)
{
    dirty.reset();
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    if (readOnly_) {
        readOnlyCopy_.clear();
        // clear() alone keeps the capacity of a whole image.
        readOnlyCopy_.shrink_to_fit();
    } else {
        dirty = lockedBox_;
    }
    readOnly_ = false;
    return D3D_OK;
}

D3DBOX BoxFromRect(const RECT& rect)
{
    // Negative coordinates become huge ones, which every check refuses.
    return {static_cast<UINT>(rect.left), static_cast<UINT>(rect.top), static_cast<UINT>(rect.right),
            static_cast<UINT>(rect.bottom), 0, 1};
}
