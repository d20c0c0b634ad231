/*
 * Offers pictures on the clipboard and checks what the texture window makes of them. Offer
 * delivers the change notice before it returns, so a test can at once compare the two places a
 * paste writes: the material's bitmap, read with Shown, and level 0 of the device texture, read
 * with Texel. The cases cover the picture's size, the clipboard mode, the window's own copies, the
 * device's detail shift and the handling of the viewer chain. The last test takes the window out
 * of the chain and calls its handlers directly.
 */
#include "editor/clipboard/tests/gui/TexturePasteFixture.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The four bytes all differ, so a swapped channel or a lost alpha shows in a comparison.
constexpr QRgb kTextureFill = 0x80102030; // alpha 0x80

// A second viewer that counts its notices. It passes none on, yet the texture window is expected
// to go on pasting beside it.
class PasteViewer : public CWnd {
public:
    int changes = 0;
    void OnDrawClipboard() override { ++changes; }
};

TEST_F(TexturePasteTest, APictureOfTheTextureSizeReplacesTheColoursOfTheBitmapAndLevelZero)
{
    // Texels of this kind are compared without their alpha, since kTextureColor does not give the
    // fill's 0x80 back.
    const TextureHandle texture = MakeTexture(record, 256, kTextureColor, kTextureFill);

    Offer(TrueColour(128, 128, qRgb(1, 2, 3)));
    EXPECT_EQ(Shown(0, 0), kTextureFill) << "a 128 x 128 picture changes nothing";
    EXPECT_EQ(Texel(texture, 0, 0) & 0xFFFFFF, kTextureFill & 0xFFFFFF);
    EXPECT_EQ(record.maps[kMapDiffuse].flags & kTextureChanged, 0);
    EXPECT_EQ(core.texturesChanged, 0);

    QImage picture = TrueColour(256, 256, qRgb(200, 100, 50));
    // The odd pixel in the far corner shows that the picture is copied pixel by pixel up to its
    // last row and column, not merely filled in.
    picture.setPixel(255, 255, qRgb(7, 8, 9));
    Offer(picture);
    EXPECT_EQ(Shown(0, 0) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(Shown(255, 255) & 0xFFFFFF, 0x070809u);
    EXPECT_EQ(Texel(texture, 0, 0) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(Texel(texture, 255, 255) & 0xFFFFFF, 0x070809u);
    EXPECT_EQ(record.maps[kMapDiffuse].flags & kTextureChanged, kTextureChanged);
    EXPECT_EQ(core.texturesChanged, 1);
}

TEST_F(TexturePasteTest, TheModeAndThePictureDecideBetweenColoursAndAlpha)
{
    enum Picture { kTrueColour, kIndexed, kBitmapOnly };
    struct Case {
        const char* name;
        int mode;
        Picture picture;
        std::uint32_t kind;
        // The expected outcome: true when the picture replaces the alpha and leaves the colours,
        // false for the reverse.
        bool intoAlpha;
    };
    const Case cases[] = {
        {"automatic: an indexed picture into the alpha", 2, kIndexed, kTextureColorAlpha, true},
        {"automatic: a true-colour picture into the colours", 2, kTrueColour, kTextureColorAlpha, false},
        {"automatic: CF_BITMAP always into the colours", 2, kBitmapOnly, kTextureColorAlpha, false},
        {"alpha channel: any picture into the alpha", 1, kTrueColour, kTextureColorAlpha, true},
        {"RGB picture: an indexed picture into the colours", 0, kIndexed, kTextureColorAlpha, false},
        {"a texture without alpha takes the colours", 1, kIndexed, kTextureColor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialRecord material;
        // Each case has a material of its own, so the global pointer is set here and returned to
        // the fixture's record after the loop, when these locals are gone.
        g_currentMaterial = &material;
        material.flags = kMaterialAutoClipboard;
        const TextureHandle texture = MakeTexture(material, 16, c.kind, kTextureFill);
        g_textureWindow.clipboardMode = c.mode;
        // the picture's blue byte is 0x40 everywhere
        const QImage picture = c.picture == kIndexed ? Indexed(16, 16, 0x40) : TrueColour(16, 16, qRgb(0x60, 0x50, 0x40));
        if (c.picture == kBitmapOnly)
            OfferClipboardBitmapOnly(picture);
        else
            Offer(picture);
        // Offer has already run the events; this call also covers the CF_BITMAP branch before the
        // results are read.
        QApplication::processEvents();
        // Index 0x40 is grey 0x404040 in the table of Indexed, while the true-colour picture is
        // 0x605040. Both have blue 0x40, so one expected alpha serves for either.
        const QRgb colours = c.picture == kIndexed ? 0x404040u : 0x605040u;
        const QRgb shown = material.currentImage->image.pixel(3, 5);
        const QRgb texel = Texel(texture, 3, 5);
        if (c.intoAlpha) {
            // The fill 0x80102030 with its alpha byte replaced by 0x40.
            EXPECT_EQ(shown, 0x40102030u) << "the bitmap keeps its colours";
            EXPECT_EQ(texel, 0x40102030u);
        } else {
            EXPECT_EQ(shown & 0xFFFFFF, colours);
            EXPECT_EQ(shown >> 24, 0x80u) << "the alpha is kept";
            EXPECT_EQ(texel & 0xFFFFFF, colours);
        }
        // The bitmap keeps its alpha for both kinds, but the texel's alpha is compared just for
        // the kind that stores one.
        if (c.kind == kTextureColorAlpha && !c.intoAlpha) {
            EXPECT_EQ(texel >> 24, 0x80u);
        }
        EXPECT_EQ(material.maps[kMapDiffuse].flags & kTextureChanged, kTextureChanged);
        rdReleaseTexture(texture);
    }
    g_currentMaterial = &record;
}

TEST_F(TexturePasteTest, OwnCopiesAndAutoClipboardOffPasteNothingWhileOtherViewersSeeEveryChange)
{
    MakeTexture(record, 8, kTextureColor, kTextureFill);
    PasteViewer other;
    SetClipboardViewer(&other);
    CBitmap own;
    own.image = TrueColour(8, 8, qRgb(1, 1, 1));

    // an own copy whose notice came before the flag was set, as the UV lines do it
    ASSERT_TRUE(SetClipboardBitmap(own));
    g_textureWindow.ignoreNextClipboardChange = 1;
    QApplication::processEvents();
    EXPECT_EQ(Shown(0, 0), kTextureFill);
    g_textureWindow.OnDrawClipboard(); // a doubled notice
    EXPECT_EQ(Shown(0, 0), kTextureFill);
    // The flag has to be used up by now, or the next foreign picture would be skipped in place of
    // the own copy.
    EXPECT_EQ(g_textureWindow.ignoreNextClipboardChange, 0);

    Offer(TrueColour(8, 8, qRgb(2, 2, 2)));
    EXPECT_EQ(Shown(0, 0) & 0xFFFFFF, 0x020202u) << "the next picture of another program is pasted";

    // In the Meshes mode the material's own flag decides, and this clears it. It stays clear
    // below, so the paste in the particle mode can only come from the core's flag.
    record.flags = 0;
    Offer(TrueColour(8, 8, qRgb(3, 3, 3)));
    EXPECT_EQ(Shown(0, 0) & 0xFFFFFF, 0x020202u) << "auto clipboard off";
    core.workMode = kWorkModeParticles;
    core.autoClipboard = 1;
    Offer(TrueColour(8, 8, qRgb(4, 4, 4)));
    EXPECT_EQ(Shown(0, 0) & 0xFFFFFF, 0x040404u) << "outside the Meshes mode the core's flag counts";
    core.autoClipboard = 0;
    Offer(TrueColour(8, 8, qRgb(5, 5, 5)));
    EXPECT_EQ(Shown(0, 0) & 0xFFFFFF, 0x040404u);
    core.autoClipboard = 1;

    // One own copy and four offered pictures make five changes. The lower bound leaves room for
    // doubled notices.
    EXPECT_GE(other.changes, 5);
    // The viewer is a local, so it has to leave the chain before it is destroyed.
    ChangeClipboardChain(&other, nullptr);
}

TEST_F(TexturePasteTest, TheDeviceGetsAnImageOfTheSizeItReadsScaledFromTheFullSizePicture)
{
    struct Case {
        const char* name;
        int textureSide;
        std::int32_t detailShift;
        int greyTexel;  // a texel of level 0 that shows the grey picture pixels 4 to 7 of row 0
        int blackTexel; // one that shows black ones
    };
    const Case cases[] = {
        {"a texture fitted to the device, a quarter of the picture's size", 16, -1, 1, 3},
        {"a shift of 2: the picture is halved twice", 16, 2, 1, 3},
        {"a shift of 1 on a full-size texture: the picture doubled, then halved", 64, 1, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialRecord material;
        g_currentMaterial = &material;
        material.flags = kMaterialAutoClipboard;
        // The bitmap is 64 square whatever the texture's side, so the 64 x 64 picture passes the
        // size check in all the cases.
        const TextureHandle texture = MakeTexture(material, c.textureSide, kTextureColor, kTextureFill, 64);
        // Set after MakeTexture and put back to -1 at the end of the turn, so that each texture is
        // created under -1 and the shift acts on the paste alone.
        TextureDetailShift = c.detailShift;
        QImage picture = TrueColour(64, 64, qRgb(0, 0, 0));
        // The grey block is 4 x 4 and starts at a multiple of 4. At a quarter of the size texel 1
        // covers pixels 4 to 7, all 90 (0x5A), and texel 3 covers the black pixels 12 to 15, so
        // scaling mixes no edge into either. At full size texel 4 is pixel 4 and texel 8 is pixel
        // 8.
        for (int x = 4; x < 8; ++x)
            for (int y = 0; y < 4; ++y)
                picture.setPixel(x, y, qRgb(90, 90, 90));
        Offer(picture);
        EXPECT_EQ(Texel(texture, c.greyTexel, 0) & 0xFFFFFF, 0x5A5A5Au);
        EXPECT_EQ(Texel(texture, c.blackTexel, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(material.currentImage->GetSize(), CSize(64, 64)) << "the editor keeps the full size";
        TextureDetailShift = -1;
        rdReleaseTexture(texture);
    }
    g_currentMaterial = &record;
}

TEST_F(TexturePasteTest, TheChainKeepsItsNextViewerAndPassesOnWhatIsNotItsOwn)
{
    struct ChainViewer : CWnd {
        std::vector<std::pair<HWND, HWND>> removals;
        int draws = 0;
        void OnChangeCbChain(HWND removed, HWND next) override { removals.emplace_back(removed, next); }
        void OnDrawClipboard() override { ++draws; }
    };
    ChainViewer first, second, third;
    // The viewers need real windows, because the chain is compared and linked by window handle.
    for (ChainViewer* viewer : {&first, &second, &third})
        ASSERT_TRUE(viewer->Create("", 0, CRect(0, 0, 10, 10), nullptr));
    ChangeClipboardChain(&g_textureWindow, nullptr); // only the calls below reach it
    g_textureWindow.nextClipboardViewer = first.GetSafeHwnd();

    // The removed window is not the stored next viewer, so the link stays as it is and the message
    // goes on to first.
    g_textureWindow.OnChangeCbChain(second.GetSafeHwnd(), third.GetSafeHwnd());
    ASSERT_EQ(first.removals.size(), 1u) << "another viewer's removal is passed on";
    EXPECT_EQ(first.removals[0], std::make_pair(second.GetSafeHwnd(), third.GetSafeHwnd()));
    g_textureWindow.OnDrawClipboard();
    EXPECT_EQ(first.draws, 1);

    // Now the removed window is the next viewer itself. The link moves to third and nothing is
    // forwarded, so first still has its single removal.
    g_textureWindow.OnChangeCbChain(first.GetSafeHwnd(), third.GetSafeHwnd());
    EXPECT_EQ(g_textureWindow.nextClipboardViewer, third.GetSafeHwnd());
    EXPECT_EQ(first.removals.size(), 1u);
    g_textureWindow.OnDrawClipboard();
    EXPECT_EQ(third.draws, 1);
    // The handle belongs to a local window that is about to go, and the texture window outlives
    // this test.
    g_textureWindow.nextClipboardViewer = nullptr;
}

} // namespace
