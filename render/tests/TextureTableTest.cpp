/*
 * Creates, binds, copies, locks and releases textures through the table in g_renderDevice, with no
 * image files involved. Each creation picks a format from kind, bit depth and adapter support,
 * then a pool and a level count, and stores a record whose slot index is the handle.
 * g_textureStatistics follows the table as records come and go. Textures in the default pool must
 * be released before a device reset and made again under the same handle, which the last two tests
 * check. Each test calls Open itself, so that the adapter can be changed first.
 */
#include "platform/d3d8/Device.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/TextureSettings.h"
#include "render/tests/TextureFixture.h"

#include <vector>

namespace {

using TextureTableTest = TextureTest;

TEST_F(TextureTableTest, CreatesManagedMipChainInFirstSupportedColourFormat)
{
    Open();
    // The arguments are width, height, bit depth, owner tag, kind, dynamic flag and wanted slot.
    TextureHandle h = rdCreateTexture(256, 256, 32, 0, 0, false, -1);
    ASSERT_EQ(h, 0);
    TextureRecord& t = Record(h);
    EXPECT_EQ(t.pixelFormat.format, D3DFMT_R8G8B8);
    // The levels run from 256 down to 2, which makes 8; the 1 x 1 level is left out, and so the
    // byte sum ends at 2 x 2 = 4 texels.
    EXPECT_EQ(t.levelCount, 8u);
    EXPECT_EQ(t.texture->GetLevelCount(), 8u);
    EXPECT_EQ(t.texture->Desc().pool, D3DPOOL_MANAGED);
    EXPECT_EQ(t.byteSize, 3u * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4));
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(t.nameHash, 0xFFFFFFFFu);
    EXPECT_EQ(GetTextureWidth(h), 256u);
    EXPECT_EQ(GetTextureHeight(h), 256u);
    EXPECT_EQ(g_textureStatistics.textures, 1u);
    EXPECT_EQ(g_textureStatistics.bytes, t.byteSize);
}

TEST_F(TextureTableTest, FormatFollowsKindBitDepthAndSupport)
{
    struct Case {
        std::uint32_t kind;
        std::int32_t bitDepth;
        std::vector<D3DFORMAT> unsupported;
        D3DFORMAT expected; // D3DFMT_UNKNOWN: creation fails
    };
    // Kinds 0 and 4 share the formats without alpha, 1 and 5 those with alpha. A missing format is
    // replaced by the next one in that family's list, and creation fails when the list runs out.
    // Kinds 7 and 8 belong to volume textures, so rdCreateTexture refuses them.
    const Case cases[] = {
        {0, 32, {}, D3DFMT_R8G8B8},
        {0, 24, {D3DFMT_R8G8B8}, D3DFMT_X8R8G8B8},
        {0, 16, {}, D3DFMT_R5G6B5},
        {4, 16, {D3DFMT_R5G6B5}, D3DFMT_X1R5G5B5},
        {1, 32, {}, D3DFMT_A8R8G8B8},
        {1, 32, {D3DFMT_A8R8G8B8}, D3DFMT_A4R4G4B4},
        {1, 16, {D3DFMT_A4R4G4B4}, D3DFMT_UNKNOWN}, // A8R8G8B8 is not tried
        {5, 16, {}, D3DFMT_A4R4G4B4},
        {2, 32, {}, D3DFMT_V16U16},
        {2, 16, {}, D3DFMT_V8U8},
        {3, 32, {}, D3DFMT_X8L8V8U8},
        {3, 16, {}, D3DFMT_L6V5U5},
        {7, 32, {}, D3DFMT_UNKNOWN},
        {8, 32, {}, D3DFMT_UNKNOWN},
        {9, 32, {}, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", bit depth " << c.bitDepth);
        // State and adapter start afresh in each case, and the formats are removed before Open,
        // because the device takes its adapter data from there. With the table empty again, the
        // handle is 0.
        g_renderDevice = RenderDeviceState{};
        Adapter() = DefaultRecordingAdapter();
        for (D3DFORMAT f : c.unsupported)
            Unsupport(f);
        Open();
        TextureHandle h = rdCreateTexture(16, 16, c.bitDepth, 0, c.kind, false, -1);
        if (c.expected == D3DFMT_UNKNOWN) {
            EXPECT_EQ(h, -1);
        } else {
            ASSERT_EQ(h, 0) << Log().Text();
            EXPECT_EQ(Record(h).pixelFormat.format, c.expected);
        }
        // The device has to be shut down before the next case overwrites the state that holds it.
        rdShutdown();
    }
}

TEST_F(TextureTableTest, LevelCountsAndPools)
{
    Open();
    // The height covers six faces of 64 below each other; the record keeps the size of one face,
    // and its byte count covers all six.
    TextureHandle cube = rdCreateTexture(64, 384, 32, 0, 0x100, false, -1);
    ASSERT_GE(cube, 0);
    EXPECT_NE(Record(cube).cubeTexture, nullptr);
    EXPECT_EQ(Record(cube).texture, nullptr);
    EXPECT_EQ(GetTextureHeight(cube), 64u);
    EXPECT_EQ(Record(cube).levelCount, 6u);
    EXPECT_EQ(Record(cube).byteSize, 6u * 3 * (4096 + 1024 + 256 + 64 + 16 + 4));

    // Kind 6 is a render target: one level, in the default pool.
    TextureHandle target = rdCreateTexture(128, 64, 32, 0, 6, false, -1);
    ASSERT_GE(target, 0);
    EXPECT_EQ(Record(target).levelCount, 1u);
    EXPECT_EQ(Record(target).texture->Desc().usage, DWORD{D3DUSAGE_RENDERTARGET});
    EXPECT_EQ(Record(target).texture->Desc().pool, D3DPOOL_DEFAULT);

    TextureHandle dynamic = rdCreateTexture(128, 64, 32, 0, 0, true, -1);
    ASSERT_GE(dynamic, 0);
    EXPECT_EQ(Record(dynamic).levelCount, 1u);
    EXPECT_EQ(Record(dynamic).texture->Desc().usage, DWORD{D3DUSAGE_DYNAMIC});
    EXPECT_EQ(Record(dynamic).texture->Desc().pool, D3DPOOL_DEFAULT);

    // A side of 1 leaves no level above the 1-texel limit, so the count comes out as 0. Direct3D
    // reads 0 as a request for the full chain, 256 down to 1, which is 9 levels.
    TextureHandle thin = rdCreateTexture(256, 1, 32, 0, 0, false, -1);
    ASSERT_GE(thin, 0);
    EXPECT_EQ(Record(thin).levelCount, 0u); // the full chain
    EXPECT_EQ(Record(thin).texture->GetLevelCount(), 9u);

    TextureBuildMipmaps = false;
    TextureHandle single = rdCreateTexture(256, 256, 32, 0, 1, false, -1);
    ASSERT_GE(single, 0);
    EXPECT_EQ(Record(single).levelCount, 1u);
}

TEST_F(TextureTableTest, VolumeTextures)
{
    Open();
    TextureHandle h = rdCreateVolumeTexture(32, 16, 8, 32, 0, 8, false, -1);
    ASSERT_GE(h, 0);
    TextureRecord& t = Record(h);
    EXPECT_EQ(t.volume, 1);
    EXPECT_NE(t.volumeTexture, nullptr);
    EXPECT_EQ(t.pixelFormat.format, D3DFMT_A8R8G8B8);
    // The shortest side decides: 8, 4, 2 gives three levels, and all three dimensions are halved
    // from one to the next.
    EXPECT_EQ(t.levelCount, 3u);
    EXPECT_EQ(t.depth, 8u);
    EXPECT_EQ(t.byteSize, 4u * (32 * 16 * 8 + 16 * 8 * 4 + 8 * 4 * 2));
    EXPECT_EQ(Record(rdCreateVolumeTexture(8, 8, 8, 32, 0, 7, false, -1)).pixelFormat.format, D3DFMT_R8G8B8);
    // A bit depth of 8 has no volume format, and kind 0 is not a volume kind.
    EXPECT_EQ(rdCreateVolumeTexture(8, 8, 8, 8, 0, 7, false, -1), -1);
    EXPECT_EQ(rdCreateVolumeTexture(8, 8, 8, 32, 0, 0, false, -1), -1);
}

TEST_F(TextureTableTest, SlotChoiceAndFullTable)
{
    Open();
    EXPECT_EQ(rdCreateTexture(4, 4, 32, 0, 0, false, 5), 5);
    EXPECT_EQ(rdCreateTexture(4, 4, 32, 0, 0, false, 5), 0); // occupied: the first empty slot
    // 4000 lies outside the table of 2048 slots and counts as no wish, so the first empty slot is
    // used.
    EXPECT_EQ(rdCreateTexture(4, 4, 32, 0, 0, false, 4000), 1);
    // Three slots are taken already; 2045 more fill the table.
    for (int i = 3; i < 2048; ++i)
        ASSERT_GE(rdCreateTexture(1, 1, 32, 0, 0, false, -1), 0);
    const std::size_t created = Log().Count("CreateTexture");
    EXPECT_EQ(rdCreateTexture(4, 4, 32, 0, 0, false, -1), -1);
    EXPECT_EQ(rdCreateVolumeTexture(4, 4, 4, 32, 0, 7, false, -1), -1);
    // The full table is noticed before the device is asked, so no texture is created only to be
    // thrown away.
    EXPECT_EQ(Log().Count("CreateTexture"), created);
    EXPECT_EQ(g_textureStatistics.textures, 2048u);
    EXPECT_EQ(rdReleaseAllTextures(), 2048);
    EXPECT_EQ(g_textureStatistics.textures, 0u);
    // The peak outlives the release; the current count does not.
    EXPECT_EQ(g_textureStatistics.peakTextures, 2048u);
}

TEST_F(TextureTableTest, DeviceFailureLeavesSlotEmpty)
{
    Open();
    backend.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    // The wanted slot must not be claimed until the device has delivered, or a null texture would
    // sit behind a handle.
    EXPECT_EQ(rdCreateTexture(64, 64, 32, 0, 0, false, 3), -1);
    EXPECT_EQ(g_renderDevice.textures[3], nullptr);
    EXPECT_EQ(g_textureStatistics.textures, 0u);
}

TEST_F(TextureTableTest, ReleaseByTagAndBadHandles)
{
    Open();
    const std::uint32_t tags[] = {0, 1, 2, 3, 2};
    for (std::uint32_t tag : tags)
        rdCreateTexture(4, 4, 32, tag, 0, false, -1);
    // The tag is a lower bound: the textures tagged 2, 3 and 2 go, those tagged 0 and 1 stay.
    EXPECT_EQ(rdReleaseTexturesByTag(2), 3);
    EXPECT_NE(g_renderDevice.textures[0], nullptr);
    EXPECT_NE(g_renderDevice.textures[1], nullptr);
    EXPECT_EQ(g_renderDevice.textures[2], nullptr);
    EXPECT_EQ(rdReleaseTexture(-1), -1);
    EXPECT_EQ(rdReleaseTexture(2), -1);
    EXPECT_EQ(rdReleaseTexture(2048), -1);
    EXPECT_EQ(GetTextureWidth(2048), 0u);
    // An empty slot reports kind 0, the same as a plain colour texture, so the kind alone does not
    // prove that a handle is in use.
    EXPECT_EQ(GetTextureKind(2), 0u);
    EXPECT_EQ(rdGetTextureName(0), nullptr);
}

TEST_F(TextureTableTest, BindingAndReleaseUnbindStages)
{
    Open();
    TextureHandle h = rdCreateTexture(4, 4, 32, 0, 1, false, -1);
    TextureHandle cube = rdCreateTexture(4, 24, 32, 0, 0x101, false, -1);
    rdSetTexture(h, 0);
    rdSetTexture(cube, 1);
    // A bad handle is ignored rather than taken as a request to unbind, and stage 8 lies past the
    // last stage, 7. Stage 0 must still hold h.
    rdSetTexture(-1, 0);
    rdSetTexture(h, 8);
    IDirect3DBaseTexture8* bound = nullptr;
    g_renderDevice.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, Record(h).texture);
    // GetTexture adds a reference, which has to be given back or the texture would outlive its
    // release.
    SafeRelease(bound);
    g_renderDevice.device->GetTexture(1, &bound);
    EXPECT_EQ(bound, Record(cube).cubeTexture);
    SafeRelease(bound);
    EXPECT_EQ(GetTextureKind(cube), 1u);

    EXPECT_EQ(rdReleaseTexture(h), 0);
    // Stage 1 held the cube, not h: releasing one texture clears the other stage as well, so
    // callers must bind again.
    g_renderDevice.device->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(TextureTableTest, CopyRectBetweenTexturesOfOneFormat)
{
    Open();
    TextureHandle from = rdCreateTexture(8, 8, 32, 0, 1, false, -1);
    TextureHandle to = rdCreateTexture(8, 8, 32, 0, 1, false, -1);
    PixelStore& source = Level(from, 0);
    for (std::size_t i = 0; i < source.Bytes().size(); ++i)
        source.Bytes()[i] = static_cast<std::byte>(i);
    // The source corner (2, 1), the size 3 x 2 and the target corner (4, 5) follow the handles.
    // The last texel (4, 2) thus lands on (6, 6), and (3, 5), just left of the target, stays zero.
    rdCopyTextureRect(from, to, 2, 1, 3, 2, 4, 5);
    EXPECT_EQ(Texel32(to, 0, 4, 5), Texel32(from, 0, 2, 1));
    EXPECT_EQ(Texel32(to, 0, 6, 6), Texel32(from, 0, 4, 2));
    EXPECT_EQ(Texel32(to, 0, 3, 5), 0u);
    // The copy must give back the surfaces it fetched, since a surface left open would keep the
    // texture alive.
    EXPECT_EQ(ReferenceCount(Record(from).texture), 1u);
    rdCopyTextureRect(from, 99, 0, 0, 1, 1, 0, 0); // nothing
}

TEST_F(TextureTableTest, RenderTargetComesBackAfterReset)
{
    Open();
    TextureHandle h = rdCreateTexture(64, 32, 32, 0, 6, false, -1);
    TextureHandle managed = rdCreateTexture(64, 32, 32, 0, 0, false, -1);
    IDirect3DTexture8* before = Record(managed).texture;
    // The render target is released and recreated around the reset. The managed texture survives
    // it, so its pointer stays the same.
    rdResetDevice();
    ASSERT_NE(Record(h).texture, nullptr);
    EXPECT_EQ(GetTextureWidth(h), 64u);
    EXPECT_EQ(Record(h).texture->Desc().format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Record(h).texture->Desc().usage, DWORD{D3DUSAGE_RENDERTARGET});
    EXPECT_EQ(Record(managed).texture, before);
}

// Dynamic textures live in the default pool, where only textures made with
// D3DUSAGE_DYNAMIC can be locked; they keep that usage across a reset.
TEST_F(TextureTableTest, DynamicTexturesLockBeforeAndAfterReset)
{
    Open();
    const TextureHandle flat = rdCreateTexture(8, 8, 32, 0, 1, true, -1);
    const TextureHandle cube = rdCreateTexture(8, 48, 32, 0, 0x101, true, -1);
    const TextureHandle volume = rdCreateVolumeTexture(8, 8, 4, 32, 0, 8, true, -1);
    ASSERT_GE(flat, 0);
    ASSERT_GE(cube, 0);
    ASSERT_GE(volume, 0);
    // The texture is unlocked even when the write fails, so that a failure does not leave it
    // locked for the next step.
    auto lockWriteUnlock = [](TextureHandle h, int face) {
        if (rdLockTexture(h, face) != 0)
            return false;
        const bool written = rdPutPixelRgba(h, 7, 7, 0, 1, 2, 3, 4) == 0;
        return rdUnlockTexture(h, face) == 0 && written;
    };
    // The reset stands at the end of the round, so the second round locks the recreated textures
    // through the handles from before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as created" : "after a reset");
        EXPECT_TRUE(lockWriteUnlock(flat, 0));
        EXPECT_TRUE(lockWriteUnlock(cube, 3));
        EXPECT_TRUE(lockWriteUnlock(volume, 0));
        EXPECT_EQ(Record(flat).texture->Desc().usage, DWORD{D3DUSAGE_DYNAMIC});
        EXPECT_EQ(Record(cube).cubeTexture->Desc().usage, DWORD{D3DUSAGE_DYNAMIC});
        EXPECT_EQ(Record(volume).volumeTexture->Desc().pool, D3DPOOL_DEFAULT);
        // This state makes rdBeginFrame reset the device. Direct3D refuses a reset while
        // default-pool textures exist, so kFrameWasReset shows that all three were let go.
        backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
        ASSERT_EQ(rdBeginFrame(-1), kFrameWasReset) << "every default-pool texture was released" << Log().Text();
        rdEndFrame();
    }
}

} // namespace
