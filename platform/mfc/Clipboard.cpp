#include "platform/mfc/Clipboard.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>

namespace {

std::vector<CWnd*>& Viewers()
{
    static std::vector<CWnd*> viewers;
    return viewers;
}

void Put32(std::vector<BYTE>& out, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

void Put16(std::vector<BYTE>& out, size_t at, std::uint16_t value)
{
    out[at] = static_cast<BYTE>(value);
    out[at + 1] = static_cast<BYTE>(value >> 8);
}

QImage ClipboardImage()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

} // namespace

BOOL OpenClipboard(CWnd*)
{
    return QApplication::clipboard() ? TRUE : FALSE;
}

BOOL CloseClipboard()
{
    return TRUE;
}

BOOL EmptyClipboard()
{
    QApplication::clipboard()->clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_DIB && format != CF_BITMAP)
        return FALSE;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage() ? TRUE : FALSE;
}

std::vector<BYTE> GetClipboardDib()
{
    QImage image = ClipboardImage();
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_RGB888);
    int width = image.width(), height = image.height();
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> dib(40 + stride * static_cast<size_t>(height), 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<std::uint32_t>(width));
    Put32(dib, 8, static_cast<std::uint32_t>(height));
    Put16(dib, 12, 1);
    Put16(dib, 14, 24);
    Put32(dib, 16, 0); // BI_RGB
    Put32(dib, 20, static_cast<std::uint32_t>(stride * static_cast<size_t>(height)));
    for (int y = 0; y < height; ++y) {
        const uchar* source = image.constScanLine(y);
        BYTE* row = dib.data() + 40 + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = source[x * 3 + 2]; // B G R
            row[x * 3 + 1] = source[x * 3 + 1];
            row[x * 3 + 2] = source[x * 3];
        }
    }
    return dib;
}

BOOL SetClipboardBitmap(const CBitmap& bitmap)
{
    return SetClipboardImage(bitmap.image);
}

BOOL SetClipboardImage(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    QApplication::clipboard()->setImage(image);
    return TRUE;
}

HWND SetClipboardViewer(CWnd* viewer)
{
    static bool connected = false;
    if (!connected) {
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, [] {
            std::vector<CWnd*> viewers = Viewers();
            for (CWnd* window : viewers)
                window->OnDrawClipboard();
        });
        connected = true;
    }
    if (std::find(Viewers().begin(), Viewers().end(), viewer) == Viewers().end())
        Viewers().push_back(viewer);
    return nullptr;
}

BOOL ChangeClipboardChain(CWnd* viewer, HWND)
{
    auto& viewers = Viewers();
    viewers.erase(std::remove(viewers.begin(), viewers.end(), viewer), viewers.end());
    return TRUE;
}
