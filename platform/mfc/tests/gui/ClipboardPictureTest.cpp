/*
 * Puts pictures on the clipboard, through Qt or through the layer's own calls, and reads them back
 * as a packed DIB or a CBitmap, checking which formats are offered and who owns the copy. The
 * fixture starts the Qt application before a test and empties the shared clipboard after it, so no
 * picture carries over into the next one.
 */
#include "platform/mfc/Clipboard.h"
#include "platform/mfc/DC.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Reads four bytes as a little-endian value, so at + 3 must lie inside the vector. The top byte is
// made unsigned before its shift because 0x80 or more, shifted by 24, does not fit a signed int.
std::uint32_t DibField(const std::vector<BYTE>& dib, size_t at)
{
    return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | std::uint32_t(dib[at + 3]) << 24;
}

class ClipboardPictureTest : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    void TearDown() override { QApplication::clipboard()->clear(); }
};

TEST_F(ClipboardPictureTest, AnIndexedPictureComesInAsAnEightBitDibWithItsColourTable)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(200, 100, 50)});
    indexed.fill(0);
    indexed.setPixel(0, 0, 1); // top left
    indexed.setPixel(2, 1, 2); // bottom right
    QApplication::clipboard()->setImage(indexed);

    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));
    const std::vector<BYTE> dib = GetClipboardDib();
    // 40 + 12 + 8 = 60 bytes. This has to stop the test on a mismatch, because the fixed offsets
    // below rely on that size.
    ASSERT_EQ(dib.size(), 40u + 3 * 4 + 2 * 4); // header, 3 entries, two rows of 3 bytes padded to 4
    EXPECT_EQ(DibField(dib, 0), 40u);
    EXPECT_EQ(DibField(dib, 4), 3u);
    EXPECT_EQ(DibField(dib, 8), 2u);
    EXPECT_EQ(dib[14], 8);
    EXPECT_EQ(DibField(dib, 32), 3u) << "colours used";
    // The bytes 1E 14 0A 00, read little-endian, give 0x000A141E: red 10, green 20, blue 30.
    EXPECT_EQ(DibField(dib, 40 + 4), 0x0A141Eu) << "entry 1 as B G R 0";
    EXPECT_EQ(DibField(dib, 40 + 8), 0xC86432u);
    // Pixels start at 40 + 3 * 4 = 52. A positive height means rows run bottom-up, so image row 1
    // comes first and row 0 follows four bytes later.
    const BYTE* bottom = dib.data() + 52;
    const BYTE* top = bottom + 4;
    EXPECT_EQ(top[0], 1);
    EXPECT_EQ(bottom[2], 2);
}

TEST_F(ClipboardPictureTest, OwnCopiesAreToldFromOtherProgramsPictures)
{
    CBitmap picture;
    picture.CreateBitmap(2, 2);
    ASSERT_TRUE(SetClipboardBitmap(picture));
    EXPECT_TRUE(IsClipboardOwnCopy());
    // The pixels are the same as before, so ownership depends on who set the picture and not on
    // its content.
    QApplication::clipboard()->setImage(picture.image); // as another program would offer it
    EXPECT_FALSE(IsClipboardOwnCopy());
    QApplication::clipboard()->clear();
    EXPECT_FALSE(IsClipboardOwnCopy());
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
}

TEST_F(ClipboardPictureTest, APictureOfferedAsBitmapOnlyHasNoDib)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    OfferClipboardBitmapOnly(image);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(GetClipboardDib().empty());
    const CBitmap* bitmap = GetClipboardBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), CSize(4, 3));
    EXPECT_EQ(bitmap->image.pixel(3, 2), qRgb(1, 2, 3));
    EXPECT_FALSE(IsClipboardOwnCopy());
}

} // namespace
