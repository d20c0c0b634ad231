/*
 * Checks what a lock hands out for textures, cube faces, volumes and vertex or index buffers: the
 * pitch, the address, the contents, and the error when the lock is refused. Addresses are compared
 * with those of a lock on the whole resource or with the resource's own store, and contents are
 * followed from one lock to the next. Tests that want padded rows set the padding on the backend's
 * config first, and it then shows in the pitch. Each test releases what it made, because the
 * fixture's teardown expects the device's count to reach zero.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/VolumeTexture.h"

#include <algorithm>
#include <cstring>

namespace {
// A byte view of locked memory, so that offsets add up in bytes and values compare with std::byte.
std::byte* Bytes(void* p)
{
    return static_cast<std::byte*>(p);
}
}

// The pitch is the row's bytes rounded up to 4, or its whole blocks for DXT1, plus the configured
// padding: R8G8B8 at width 5 has 15 bytes, rounded to 16, plus 12 = 28. A later lock of a
// rectangle must point into the same memory as the whole lock did, so the storage may not move
// between locks.
TEST_F(RecordingTest, PitchCoversPaddedRowsAndRectLocksPointInside)
{
    // With padding the pitch differs from the plain row size, so an offset worked out from the
    // width alone fails the checks below.
    backend.Config().rowPadding = 12;
    struct Case {
        D3DFORMAT format;
        UINT width;
        int pitch;
    } cases[] = {
        {D3DFMT_R8G8B8, 5, 16 + 12},   // 15 bytes, aligned to 4
        {D3DFMT_R5G6B5, 3, 8 + 12},    // 6 bytes, aligned to 4
        {D3DFMT_A8R8G8B8, 5, 20 + 12}, // already aligned
        {D3DFMT_DXT1, 8, 16 + 12},     // two 8-byte blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(c.width, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT whole, part;
        ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
        EXPECT_EQ(whole.Pitch, c.pitch);
        // Kept past the unlock only to compare addresses; nothing is read or written through it.
        std::byte* base = Bytes(whole.pBits);
        texture->UnlockRect(0);
        // DXT1 stores blocks of 4 x 4 pixels, so its rectangle starts at column 4, on a block
        // edge, where the other formats start at column 1.
        RECT r{c.format == D3DFMT_DXT1 ? 4 : 1, 4, static_cast<LONG>(c.width), 8};
        ASSERT_EQ(texture->LockRect(0, &part, &r, 0), D3D_OK);
        // One pixel (or block) right and four rows (or one block row) down.
        UINT column = DescribeFormat(c.format).bytesPerPixel;
        size_t row = c.format == D3DFMT_DXT1 ? 1 : 4;
        // R8G8B8 starts 4 x 28 + 3 = 115 bytes after the base, DXT1 1 x 28 + 8 = 36. For DXT1 the
        // description's bytesPerPixel therefore has to be the size of a block.
        EXPECT_EQ(Bytes(part.pBits), base + row * c.pitch + column);
        texture->UnlockRect(0);
        texture->Release();
    }
}

// Storage freed with other contents is handed out again for a level of the
// same size: nothing of it shows, whatever reaches the new level first.
TEST_F(RecordingTest, NewLevelsReadAsZerosUntilWritten)
{
    // A row of 5 pixels takes 20 bytes and 12 of padding, 32 in all; the padding has to read as
    // zeros too.
    backend.Config().rowPadding = 12;
    // Fills both levels of a texture of the same shape with 0xAB and frees it, so that the next
    // texture is likely to get the same memory. The heap does not promise this, so stale bytes are
    // caught only when the block really is reused.
    auto dirtyHeap = [&] {
        IDirect3DTexture8* old = nullptr;
        ASSERT_EQ(device->CreateTexture(5, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &old), D3D_OK);
        for (UINT level = 0; level < 2; ++level)
            std::fill(old->Level(level)->Pixels().Bytes().begin(), old->Level(level)->Pixels().Bytes().end(),
                      std::byte{0xAB});
        old->Release();
    };
    auto allZero = [](const PixelBytes& bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
    };
    // The first lock to reach a level may be a plain one or a read-only one; either must find
    // zeros.
    const DWORD firstSights[] = {0, D3DLOCK_READONLY};
    for (DWORD flags : firstSights) {
        SCOPED_TRACE(flags);
        dirtyHeap();
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(5, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, flags), D3D_OK);
        const PixelStore& level0 = texture->Level(0)->Pixels();
        // Covers the whole slice, 8 rows x 32 bytes = 256. The store is checked again after the
        // unlock, since a read-only lock may show a copy of it.
        EXPECT_TRUE(std::all_of(Bytes(locked.pBits), Bytes(locked.pBits) + level0.SlicePitch(),
                                [](std::byte b) { return b == std::byte{0}; }));
        texture->UnlockRect(0);
        EXPECT_TRUE(allZero(level0.Bytes()));
        // Level 1 has not been locked at all: reading its pixels directly must give zeros as well.
        EXPECT_TRUE(allZero(texture->Level(1)->Pixels().Bytes()));
        texture->Release();
    }

    // An overwrite lock keeps what its holder writes; the bytes past each
    // row's pixels read as zeros, and so does a level it did not lock.
    dirtyHeap();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Taken as a starting point because the loop above has already logged locks of its own.
    const std::size_t locks = backend.Log().Count("LockRect");
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRectToOverwrite(0, &locked), D3D_OK);
    EXPECT_EQ(locked.Pitch, 20 + 12);
    D3DLOCKED_RECT again{};
    EXPECT_EQ(texture->LockRectToOverwrite(0, &again), D3DERR_INVALIDCALL) << "one lock at a time";
    // Writes the 20 bytes of pixels in each row and leaves the 12 after them alone.
    for (int y = 0; y < 8; ++y)
        std::memset(Bytes(locked.pBits) + y * locked.Pitch, 0x5A, 20);
    texture->UnlockRect(0);
    // The refused second lock is logged as well as the one that succeeded, which makes two.
    EXPECT_EQ(backend.Log().Count("LockRect"), locks + 2) << "logged as the whole lock it is";
    const PixelBytes& bytes = texture->Level(0)->Pixels().Bytes();
    // With 32 bytes to a row, x from 0 to 19 is what was written and x from 20 to 31 is padding.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(bytes[static_cast<std::size_t>(y * 32 + x)], x < 20 ? std::byte{0x5A} : std::byte{0}) << x << ", " << y;
    EXPECT_TRUE(allZero(texture->Level(1)->Pixels().Bytes()));
    // The texture has levels 0 and 1, so 2 is one past the last.
    EXPECT_EQ(texture->LockRectToOverwrite(2, &again), D3DERR_INVALIDCALL);
    texture->Release();

    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    EXPECT_EQ(target->LockRectToOverwrite(0, &again), D3DERR_INVALIDCALL) << "not lockable";
    target->Release();
}

// Tries each lock on one of four textures that differ in pool and usage. A lock that succeeds must
// refuse a second one and be unlocked once. The last unlock of each case must fail: this shows
// that a refused lock leaves the level unlocked and that the next case finds the texture free.
TEST_F(RecordingTest, TextureLockRules)
{
    IDirect3DTexture8* managed = nullptr;
    IDirect3DTexture8* dynamic = nullptr;
    IDirect3DTexture8* plainDefault = nullptr;
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainDefault), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    D3DLOCKED_RECT locked;
    // The first reaches column 5 of a texture 4 wide; the second has its left edge equal to its
    // right, so it covers no pixel.
    RECT outside{0, 0, 5, 4}, empty{2, 2, 2, 3};

    struct Case {
        const char* what;
        IDirect3DTexture8* texture;
        const RECT* rect;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {"managed", managed, nullptr, 0, D3D_OK},
        {"managed, DISCARD", managed, nullptr, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"managed, NOOVERWRITE", managed, nullptr, D3DLOCK_NOOVERWRITE, D3DERR_INVALIDCALL},
        {"rect outside", managed, &outside, 0, D3DERR_INVALIDCALL},
        {"empty rect", managed, &empty, 0, D3DERR_INVALIDCALL},
        {"dynamic, DISCARD", dynamic, nullptr, D3DLOCK_DISCARD, D3D_OK},
        {"default pool", plainDefault, nullptr, 0, D3DERR_INVALIDCALL},
        {"render target", target, nullptr, 0, D3DERR_INVALIDCALL},
        {"level out of range", nullptr, nullptr, 0, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without a texture means `managed` at level 1, one past its only level.
        IDirect3DTexture8* t = c.texture ? c.texture : managed;
        UINT level = c.texture ? 0 : 1;
        EXPECT_EQ(t->LockRect(level, &locked, c.rect, c.flags), c.expected);
        if (c.expected == D3D_OK) {
            EXPECT_EQ(t->LockRect(level, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
            EXPECT_EQ(t->UnlockRect(level), D3D_OK);
        }
        EXPECT_EQ(t->UnlockRect(level), D3DERR_INVALIDCALL) << "not locked";
    }
    for (IDirect3DTexture8* t : {managed, dynamic, plainDefault, target})
        t->Release();
}

// The first pixel of a dynamic texture carries a marker from lock to lock: 0x11 is lost to
// DISCARD, 0x22 stays, and 0x33, written under READONLY, does not reach the texture.
TEST_F(RecordingTest, DiscardLosesContentsAndReadOnlyDropsWrites)
{
    IDirect3DTexture8* dynamic = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(dynamic->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memset(locked.pBits, 0x11, 4);
    dynamic->UnlockRect(0);
    ASSERT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // The discarded level shows 0xCD; 0x11 here would mean that the old pixels were still there.
    EXPECT_EQ(Bytes(locked.pBits)[0], std::byte{0xCD}) << "DISCARD keeps nothing";
    std::memset(locked.pBits, 0x22, 4);
    dynamic->UnlockRect(0);

    ASSERT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // What was written under DISCARD is kept once the lock ends.
    EXPECT_EQ(Bytes(locked.pBits)[0], std::byte{0x22});
    std::memset(locked.pBits, 0x33, 4);
    dynamic->UnlockRect(0);
    ASSERT_EQ(dynamic->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(Bytes(locked.pBits)[0], std::byte{0x22}) << "writes under READONLY are dropped";
    dynamic->UnlockRect(0);
    dynamic->Release();
}

// Two faces of a cube can be locked at the same time and have different addresses. The slices of a
// volume follow each other in one block, so a box starts at its front times the slice pitch.
TEST_F(RecordingTest, CubeFacesAndVolumeSlicesAreSeparateMemory)
{
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // Asking for 0 levels gives the full chain: 8, 4, 2 and 1 make four.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    D3DLOCKED_RECT a, b;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &a, nullptr, 0), D3D_OK);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &b, nullptr, 0), D3D_OK) << "faces lock independently";
    EXPECT_NE(a.pBits, b.pBits);
    cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
    // The edge halves with each level: 8, 4, then 2 at level 2.
    EXPECT_EQ(desc.Width, 2u);
    cube->Release();

    IDirect3DVolumeTexture8* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DLOCKED_BOX box;
    // The last two numbers are front and back, so this is the third of three slices alone.
    D3DBOX slice{0, 0, 4, 2, 2, 3};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    // A row is 4 pixels x 2 bytes = 8, already a multiple of 4, and a slice is 2 such rows = 16.
    EXPECT_EQ(box.RowPitch, 8);
    EXPECT_EQ(box.SlicePitch, 16);
    std::byte* base = Bytes(box.pBits);
    volume->UnlockBox(0);
    ASSERT_EQ(volume->LockBox(0, &box, &slice, 0), D3D_OK);
    // Front 2 x slice pitch 16 = 32 bytes.
    EXPECT_EQ(Bytes(box.pBits), base + 32);
    volume->UnlockBox(0);
    // Back 4 lies past the depth of 3.
    D3DBOX deep{0, 0, 4, 2, 0, 4};
    EXPECT_EQ(volume->LockBox(0, &box, &deep, 0), D3DERR_INVALIDCALL);
    volume->Release();
}

// Offset 0 with size 0 locks the whole buffer. A lock that may write points straight into the
// buffer's store at the offset, a read-only one elsewhere. Each case ends with an unlock that must
// fail, so no lock is left over for the next case on the same buffer.
TEST_F(RecordingTest, BufferLockRules)
{
    IDirect3DVertexBuffer8* dynamic = nullptr;
    IDirect3DVertexBuffer8* fixed = nullptr;
    IDirect3DIndexBuffer8* readable = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &fixed), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &readable), D3D_OK);
    BYTE* data = nullptr;

    // In a buffer of 240 bytes, 200 + 40 ends exactly at the end, 200 + 41 is one byte over, and
    // offset 241 is outside whatever the size.
    struct Case {
        const char* what;
        // The common base of vertex and index buffers, so that one table covers both.
        BufferResource* buffer;
        UINT offset, size;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {"whole", fixed, 0, 0, D3DLOCK_NOSYSLOCK, D3D_OK},
        {"to the end", fixed, 200, 40, 0, D3D_OK},
        {"past the end", fixed, 200, 41, 0, D3DERR_INVALIDCALL},
        {"offset past the end", fixed, 241, 0, 0, D3DERR_INVALIDCALL},
        {"DISCARD on a static buffer", fixed, 0, 0, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"DISCARD | NOSYSLOCK", dynamic, 0, 0, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, D3D_OK},
        {"NOOVERWRITE | NOSYSLOCK", dynamic, 48, 24, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, D3D_OK},
        {"READONLY on write-only", fixed, 0, 0, D3DLOCK_READONLY, D3DERR_INVALIDCALL},
        {"READONLY", readable, 0, 0, D3DLOCK_READONLY, D3D_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.buffer->Lock(c.offset, c.size, &data, c.flags), c.expected);
        if (c.expected == D3D_OK) {
            BYTE* bytes = reinterpret_cast<BYTE*>(c.buffer->Store().Bytes().data()) + c.offset;
            if (c.flags & D3DLOCK_READONLY)
                EXPECT_NE(data, bytes) << "a copy, so that writes are dropped";
            else
                EXPECT_EQ(data, bytes);
            EXPECT_EQ(c.buffer->Unlock(), D3D_OK);
        } else {
            // `data` still holds the address from an earlier case, so a refused lock has to set it
            // to null itself.
            EXPECT_EQ(data, nullptr);
        }
        EXPECT_EQ(c.buffer->Unlock(), D3DERR_INVALIDCALL);
    }

    // NOOVERWRITE keeps what earlier batches wrote; DISCARD does not; locks nest.
    ASSERT_EQ(dynamic->Lock(0, 24, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memset(data, 0x44, 24);
    dynamic->Unlock();
    // Takes bytes 24 to 47, behind the batch just written to bytes 0 to 23.
    ASSERT_EQ(dynamic->Lock(24, 24, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    BYTE* second = nullptr;
    // A second lock while the first is open, unlike on a texture level. It starts at byte 0, so it
    // shows the earlier batch.
    ASSERT_EQ(dynamic->Lock(0, 0, &second, D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(second[0], 0x44);
    // Each lock needs its own unlock, so two are due here.
    EXPECT_EQ(dynamic->Unlock(), D3D_OK);
    EXPECT_EQ(dynamic->Unlock(), D3D_OK);
    ASSERT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(data[0], 0xCD);
    dynamic->Unlock();

    // The list's type is spelled out because three different pointer types give the compiler none
    // to deduce.
    for (IUnknown* b : std::initializer_list<IUnknown*>{dynamic, fixed, readable})
        b->Release();
}
