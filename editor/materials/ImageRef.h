#pragma once
#include "platform/mfc/DC.h"

#include <cstddef>
#include <memory>

// A counted reference to a texture image: entries, the current image and the
// material window's last shown image hold one each, and the bitmap goes with
// the last of them. A plain pointer assigned to it is borrowed, not counted.
class ImageRef {
public:
    ImageRef() = default;
    ImageRef(std::nullptr_t) {}
    ImageRef(CBitmap* borrowed) : image_(std::shared_ptr<CBitmap>(), borrowed) {}
    static ImageRef Make() { return ImageRef(std::make_shared<CBitmap>()); }

    CBitmap* get() const { return image_.get(); }
    operator CBitmap*() const { return image_.get(); }
    CBitmap* operator->() const { return image_.get(); }
    CBitmap& operator*() const { return *image_; }
    // Holders of a counted image; 0 for none or a borrowed one.
    long UseCount() const { return image_.use_count(); }
    void Reset() { image_.reset(); }

private:
    explicit ImageRef(std::shared_ptr<CBitmap> owned) : image_(std::move(owned)) {}

    std::shared_ptr<CBitmap> image_;
};
