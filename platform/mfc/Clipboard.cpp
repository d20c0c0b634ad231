/*
 * Maps the Win32 clipboard calls for bitmaps onto Qt's clipboard. Pictures travel as Qt images; a
 * reader gets them either as a CBitmap or as a packed DIB built here byte by byte, with header,
 * colour table and bottom-up rows. Two private formats travel beside the image, one naming the
 * process that copied it and one withholding the DIB form. Viewers are kept in one shared list and
 * told of each change.
 */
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

constexpr char kOwnerFormat[] = "application/x-dravolinth-clipboard-owner";
constexpr char kBitmapOnlyFormat[] = "application/x-dravolinth-bitmap-only";

// Marks the copies this process makes.
QByteArray OwnerToken()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

QImage ClipboardImage()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

bool BitmapOnly()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(kBitmapOnlyFormat);
}

bool IsIndexed(const QImage& image)
{
    // An indexed image with an empty colour table does not count, so GetClipboardDib writes it as
    // 24-bit instead of as indices without colours.
    const QImage::Format format = image.format();
    return (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
           && image.colorCount() > 0;
}

// A block of the 40-byte header, `colours` table entries and rows of the stride.
std::vector<BYTE> DibBlock(int width, int height, int bitCount, int colours, size_t stride)
{
    // The pixels follow the table directly: with 256 colours they start at 40 + 4 * 256 = 1064,
    // without a table at 40. The callers work out the same offset.
    const size_t bitsAt = 40 + 4 * static_cast<size_t>(colours);
    std::vector<BYTE> dib(bitsAt + stride * static_cast<size_t>(height), 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<std::uint32_t>(width));
    Put32(dib, 8, static_cast<std::uint32_t>(height));
    Put16(dib, 12, 1);
    Put16(dib, 14, static_cast<std::uint16_t>(bitCount));
    Put32(dib, 16, 0); // BI_RGB
    Put32(dib, 20, static_cast<std::uint32_t>(stride * static_cast<size_t>(height)));
    Put32(dib, 32, static_cast<std::uint32_t>(colours));
    return dib;
}

std::vector<BYTE> IndexedDib(const QImage& indexed)
{
    // Widens the one-bit formats to a byte per pixel, which the row copy below relies on.
    const QImage image = indexed.convertToFormat(QImage::Format_Indexed8);
    const int width = image.width(), height = image.height(), colours = image.colorCount();
    // DIB rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t(3);
    std::vector<BYTE> dib = DibBlock(width, height, 8, colours, stride);
    // The mask clears Qt's alpha byte, as the fourth byte of a table entry is reserved and must be
    // 0.
    for (int i = 0; i < colours; ++i)
        Put32(dib, 40 + 4 * static_cast<size_t>(i), image.color(i) & 0xFFFFFF); // B G R 0
    const size_t bitsAt = 40 + 4 * static_cast<size_t>(colours);
    // A positive height in the header means that the bottom row comes first, so source row 0 goes
    // to the last row of the block.
    for (int y = 0; y < height; ++y)
        std::memcpy(dib.data() + bitsAt + stride * static_cast<size_t>(height - 1 - y), image.constScanLine(y),
                    static_cast<size_t>(width));
    return dib;
}

std::vector<BYTE> TrueColourDib(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    const int width = image.width(), height = image.height();
    // Three bytes a pixel, then padding: a width of 5 gives 15 bytes, rounded up to 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> dib = DibBlock(width, height, 24, 0, stride);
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

} // namespace

BOOL OpenClipboard(CWnd*)
{
    // Qt's clipboard has no open or close step, so nothing is locked and the two calls need not be
    // paired.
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
    if (!data || !data->hasImage())
        return FALSE;
    // A picture marked as bitmap only is offered as CF_BITMAP but not as CF_DIB; GetClipboardDib
    // applies the same rule.
    return format == CF_BITMAP || !BitmapOnly() ? TRUE : FALSE;
}

std::vector<BYTE> GetClipboardDib()
{
    if (BitmapOnly())
        return {};
    const QImage image = ClipboardImage();
    if (image.isNull())
        return {};
    return IsIndexed(image) ? IndexedDib(image) : TrueColourDib(image);
}

const CBitmap* GetClipboardBitmap()
{
    // The one bitmap is shared by all calls: the next call replaces its image, so a caller that
    // needs the picture longer must copy it. The caller does not own the pointer.
    static CBitmap held;
    held.image = ClipboardImage();
    return held.image.isNull() ? nullptr : &held;
}

bool IsClipboardOwnCopy()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Without the owner format data() returns an empty array, which never equals the token, as a
    // process id has at least one digit.
    return data && data->data(kOwnerFormat) == OwnerToken();
}

BOOL SetClipboardBitmap(const CBitmap& bitmap)
{
    return SetClipboardImage(bitmap.image);
}

BOOL SetClipboardImage(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(kOwnerFormat, OwnerToken());
    // The clipboard takes ownership of the data object here, so it must not be deleted.
    QApplication::clipboard()->setMimeData(data);
    return TRUE;
}

void OfferClipboardBitmapOnly(const QImage& image)
{
    // No owner token is set, so IsClipboardOwnCopy answers false even in the process that made the
    // offer.
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(kBitmapOnlyFormat, {});
    QApplication::clipboard()->setMimeData(data);
}

HWND SetClipboardViewer(CWnd* viewer)
{
    static bool connected = false;
    if (!connected) {
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, [] {
            // Walks a copy of the list, since a viewer may add or remove itself while it is being
            // told, which would invalidate the loop's iterators.
            std::vector<CWnd*> viewers = Viewers();
            for (CWnd* window : viewers)
                window->OnDrawClipboard();
        });
        connected = true;
    }
    // A viewer registered twice is still told once for each change.
    if (std::find(Viewers().begin(), Viewers().end(), viewer) == Viewers().end())
        Viewers().push_back(viewer);
    // There is no next window to hand back: the list reaches every viewer itself, so none has to
    // pass the message on.
    return nullptr;
}

BOOL ChangeClipboardChain(CWnd* viewer, HWND)
{
    auto& viewers = Viewers();
    viewers.erase(std::remove(viewers.begin(), viewers.end(), viewer), viewers.end());
    return TRUE;
}
