/*
 * Checks the font slots of the render device: who owns a GDI font, which slot it gets, how text is
 * drawn, and what survives a reset or a new device. A slot pairs the GDI font with a font object
 * built from it. The object is tied to the device and is remade, while the GDI font stays until
 * the slot is released. Some tests swap in a spy to see the arguments and the release; others draw
 * with the real object and count device calls.
 */
#include "platform/d3d8/d3dx/D3DXFont.h"
#include "render/RenderDeviceFonts.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceViewport.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <vector>

namespace {
HFONT Arial()
{
    return CreateFontA(16, 10, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

// With a null buffer GetObjectA returns the size it would need, and 0 for a handle that is no
// longer valid.
bool IsLiveFont(HFONT font)
{
    return GetObjectA(font, 0, nullptr) != 0;
}

// Stands in a slot for the font object, to see what the layer asks of it.
struct DrawCall {
    std::string text;
    int count;
    RECT rect;
    DWORD format;
    D3DCOLOR colour;
};
// Records into variables of the fixture through references, so it must be released before the
// fixture goes. Its destructor sets a flag, which shows that the layer dropped the last reference.
class SpyFont : public ID3DXFont {
public:
    SpyFont(std::vector<DrawCall>& calls, bool& destroyed) : calls_(calls), destroyed_(destroyed) {}
    ~SpyFont() override { destroyed_ = true; }
    int DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) override
    {
        // The text and rectangle are copied because the caller's pointers need not outlive the
        // call.
        calls_.push_back({text, count, *rect, format, colour});
        return 16;
    }

private:
    std::vector<DrawCall>& calls_;
    bool& destroyed_;
};

class RenderDeviceFontsTest : public RenderDeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenWindowed()); }

    // Puts a spy in place of the font object of a taken slot.
    void Spy(int slot)
    {
        // Only the font object is exchanged. The GDI font stays in the slot, so the slot still
        // counts as taken and can be remade from it.
        SafeRelease(g_renderDevice.fonts[slot].font);
        g_renderDevice.fonts[slot].font = new SpyFont(calls, spyDestroyed);
    }

    std::vector<DrawCall> calls;
    bool spyDestroyed = false;
};

// A released slot is used again before higher ones: after releasing 1, the next font gets 1 and
// not 3.
TEST_F(RenderDeviceFontsTest, TakesTheLowestFreeSlotUntilAllAreTaken)
{
    EXPECT_EQ(rdCreateFont(Arial()), 0);
    EXPECT_EQ(rdCreateFont(Arial()), 1);
    EXPECT_EQ(rdCreateFont(Arial()), 2);
    rdReleaseFont(1);
    EXPECT_EQ(rdCreateFont(Arial()), 1);
    for (int slot = 3; slot < kMaxFonts; ++slot)
        ASSERT_EQ(rdCreateFont(Arial()), slot);

    // Success hands the font over to the layer, but a refusal with -1 does not, so the test
    // deletes this one itself.
    HFONT extra = Arial();
    EXPECT_EQ(rdCreateFont(extra), -1);
    EXPECT_TRUE(IsLiveFont(extra)) << "a font the layer did not take stays the caller's";
    DeleteObject(extra);
}

TEST_F(RenderDeviceFontsTest, AFontThatCannotBeMadeTakesNoSlot)
{
    HFONT deleted = Arial();
    // The handle is dead before the call, so the font object cannot be built from it and slot 0
    // must stay free.
    DeleteObject(deleted);
    EXPECT_EQ(rdCreateFont(deleted), -1);
    EXPECT_EQ(g_renderDevice.fonts[0].gdiFont, nullptr);
    EXPECT_EQ(rdCreateFont(Arial()), 0);
}

TEST_F(RenderDeviceFontsTest, ReleaseDeletesTheGdiFontAndEmptiesTheSlot)
{
    HFONT a = Arial(), b = Arial();
    const int slotA = rdCreateFont(a), slotB = rdCreateFont(b);
    rdReleaseFont(slotA);
    EXPECT_FALSE(IsLiveFont(a));
    EXPECT_EQ(g_renderDevice.fonts[slotA].font, nullptr);
    EXPECT_EQ(g_renderDevice.fonts[slotA].gdiFont, nullptr);
    // Releasing an emptied slot, or one just outside the range on either side, does nothing and
    // leaves the other font alone.
    for (int slot : {slotA, -1, kMaxFonts})
        rdReleaseFont(slot);
    EXPECT_TRUE(IsLiveFont(b));

    Spy(slotB);
    rdReleaseAllFonts();
    EXPECT_TRUE(spyDestroyed);
    EXPECT_FALSE(IsLiveFont(b));
}

TEST_F(RenderDeviceFontsTest, ShutdownReleasesEveryFont)
{
    HFONT a = Arial();
    rdCreateFont(a);
    rdShutdown();
    EXPECT_FALSE(IsLiveFont(a));
    EXPECT_EQ(g_renderDevice.fonts[0].gdiFont, nullptr);
}

// The right and bottom edges are the viewport's width and height, without its origin added: 320
// and 200, not 340 and 230. A count of -1 means the text ends at its null character.
TEST_F(RenderDeviceFontsTest, DrawTextGivesTheViewportSizedRectangleUnclipped)
{
    const int slot = rdCreateFont(Arial());
    Spy(slot);
    rdSetViewport(20, 30, 320, 200);
    rdDrawText(5, 7, "Frame 12", 0xFF00FF00, slot);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Frame 12");
    EXPECT_EQ(calls[0].count, -1);
    EXPECT_EQ(calls[0].rect.left, 5);
    EXPECT_EQ(calls[0].rect.top, 7);
    EXPECT_EQ(calls[0].rect.right, 320);
    EXPECT_EQ(calls[0].rect.bottom, 200);
    EXPECT_EQ(calls[0].format, DT_NOCLIP);
    EXPECT_EQ(calls[0].colour, 0xFF00FF00u);
}

TEST_F(RenderDeviceFontsTest, EmptySlotsDrawNothing)
{
    const int slot = rdCreateFont(Arial());
    Spy(slot);
    // The frame is open so that a stray draw would reach the log; clearing the log removes the
    // frame's own calls.
    ASSERT_GE(rdBeginFrame(-1), 0);
    Log().Clear();
    for (int empty : {slot + 1, kMaxFonts - 1, -1, kMaxFonts})
        rdDrawText(0, 0, "nothing", 0xFFFFFFFF, empty);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0u);
    rdEndFrame();
}

TEST_F(RenderDeviceFontsTest, TextReachesTheDeviceInsideAFrame)
{
    const int slot = rdCreateFont(Arial());
    ASSERT_GE(rdBeginFrame(-1), 0);
    Log().Clear();
    rdDrawText(10, 10, "Hello", 0xFFFFFFFF, slot);
    EXPECT_EQ(Log().Count("DrawPrimitive"), 1u) << Log().Text();
    rdEndFrame();
}

TEST_F(RenderDeviceFontsTest, ResetRemakesTheFontsInTheirSlots)
{
    HFONT a = Arial(), b = Arial();
    rdCreateFont(a);
    const int slot = rdCreateFont(b);
    // Leaves a hole at slot 0, which the reset must not fill.
    rdReleaseFont(0);
    Spy(slot);

    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    ASSERT_EQ(rdBeginFrame(-1), kFrameWasReset) << Log().Text();
    EXPECT_TRUE(spyDestroyed) << "the font object went before the reset";
    EXPECT_EQ(g_renderDevice.fonts[0].font, nullptr);
    EXPECT_EQ(g_renderDevice.fonts[0].gdiFont, nullptr);
    ASSERT_NE(g_renderDevice.fonts[slot].font, nullptr);
    // The same GDI handle is kept through the reset, and the new font object is made from it.
    EXPECT_EQ(g_renderDevice.fonts[slot].gdiFont, b);
    EXPECT_TRUE(IsLiveFont(b));

    Log().Clear();
    rdDrawText(0, 0, "After", 0xFFFFFFFF, slot);
    // The spy draws nothing on the device, so this call proves that a real font object took its
    // place.
    EXPECT_EQ(Log().Count("DrawPrimitive"), 1u) << Log().Text();
    rdEndFrame();
    EXPECT_EQ(rdCreateFont(Arial()), 0) << "the freed slot is still the lowest";
}

TEST_F(RenderDeviceFontsTest, ANewDeviceGetsTheFontsAgain)
{
    const int slot = rdCreateFont(Arial());
    Log().Clear();
    ASSERT_TRUE(rdSetMode(&window, 800, 600, 32, 75, 24, 8, true, 0x40)) << Log().Text();
    // Makes sure the mode change went through a new device and not a mere reset.
    ASSERT_EQ(Log().Count("CreateDevice"), 1u);
    ASSERT_NE(g_renderDevice.fonts[slot].font, nullptr);
    ASSERT_GE(rdBeginFrame(-1), 0);
    Log().Clear();
    rdDrawText(0, 0, "New", 0xFFFFFFFF, slot);
    EXPECT_EQ(Log().Count("DrawPrimitive"), 1u) << Log().Text();
    EXPECT_EQ(Log().Count("CreateTexture"), 1u) << "glyphs are rendered again for the new device";
    rdEndFrame();
}
}
