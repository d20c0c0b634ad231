/*
 * Reads back the presented picture and saves it as an image file or copies a block of it to
 * memory. Both functions build a PresentedPicture, which copies the front buffer into a surface of
 * its own and holds it locked while it lives, and take the pixels from it with ReadRow. If the
 * copy or the lock fails, they return without writing.
 */
#include "render/ScreenCapture.h"

#include "foundation/TgaImage.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Surface.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceState.h"

#include <cstring>
#include <vector>

namespace {

// The presented picture, in a surface of the screen (windowed: GetFrontBuffer
// copies the whole desktop) or of the back buffer (full screen).
class PresentedPicture {
public:
    PresentedPicture()
    {
        const RenderDeviceState& rd = g_renderDevice;
        if (!rd.device)
            return;
        UINT width = rd.backBufferWidth, height = rd.backBufferHeight;
        if (rd.windowed) {
            // The copy holds the whole screen, so the client area's corner is needed to find the
            // picture in it; in full screen the offset stays (0, 0).
            origin_ = ClientOrigin(rd.window);
            width = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
            height = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
        }
        if (FAILED(rd.device->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &surface_)))
            return;
        if (SUCCEEDED(rd.device->GetFrontBuffer(surface_)) &&
            SUCCEEDED(surface_->LockRect(&locked_, nullptr, D3DLOCK_READONLY))) {
            // Set only once the surface is locked: a width above 0 is what Readable and the
            // destructor take as the sign of a held lock.
            width_ = static_cast<int>(width);
            height_ = static_cast<int>(height);
        }
    }
    ~PresentedPicture()
    {
        // The lock has to end before the surface is released.
        if (width_ > 0)
            surface_->UnlockRect();
        SafeRelease(surface_);
    }
    PresentedPicture(const PresentedPicture&) = delete;
    PresentedPicture& operator=(const PresentedPicture&) = delete;

    bool Readable() const { return width_ > 0; }

    // Blue, green and red of picture pixels (x, y) to (x + count, y); black
    // outside the picture (the back buffer's size) or the surface.
    void ReadRow(int x, int y, int count, std::uint8_t* out) const
    {
        // With the client corner at (100, 50), picture pixel (10, 5) is read at (110, 55) of the
        // surface; parts of the window beyond the screen fail the bounds test.
        const int sy = origin_.y + y;
        const bool rowInside = y >= 0 && y < static_cast<int>(g_renderDevice.backBufferHeight) && sy >= 0 && sy < height_;
        for (int i = 0; i < count; ++i, out += 3) {
            const int px = x + i, sx = origin_.x + px;
            if (!rowInside || px < 0 || px >= static_cast<int>(g_renderDevice.backBufferWidth) || sx < 0 ||
                sx >= width_) {
                std::memset(out, 0, 3);
                continue;
            }
            // A8R8G8B8 lies in memory as blue, green, red, alpha, so the first 3 of the 4 bytes
            // are the wanted ones.
            std::memcpy(out, static_cast<const std::uint8_t*>(locked_.pBits) +
                                 static_cast<std::ptrdiff_t>(sy) * locked_.Pitch + static_cast<std::ptrdiff_t>(sx) * 4,
                        3);
        }
    }

private:
    IDirect3DSurface8* surface_ = nullptr;
    D3DLOCKED_RECT locked_{};
    POINT origin_{0, 0};
    int width_ = 0;
    int height_ = 0;
};

} // namespace

void rdCaptureScreen(const char* fileName)
{
    PresentedPicture picture;
    if (!picture.Readable())
        return;
    TgaHeader header;
    header.imageType = kTgaTrueColor;
    header.width = static_cast<std::uint16_t>(g_renderDevice.backBufferWidth);
    header.height = static_cast<std::uint16_t>(g_renderDevice.backBufferHeight);
    header.pixelDepth = 24;
    header.descriptor = kTgaTopToBottom;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(header.width) * header.height * 3);
    // Rows go in from the top, matching the top-to-bottom descriptor.
    for (int y = 0; y < header.height; ++y)
        picture.ReadRow(0, y, header.width, pixels.data() + static_cast<std::size_t>(y) * header.width * 3);
    TgaImage image;
    image.Create(header);
    image.SetPixels(std::move(pixels));
    image.Save(fileName);
}

void rdReadScreenRect(std::uint8_t* target, int x0, int y0, int x1, int y1)
{
    if (!target || x1 <= x0 || y1 <= y0)
        return;
    PresentedPicture picture;
    if (!picture.Readable())
        return;
    const int width = x1 - x0;
    for (int y = y0; y < y1; ++y)
        picture.ReadRow(x0, y, width, target + static_cast<std::size_t>(y - y0) * width * 3);
}
