/*
 * Checks the reference counts that a caller sees and, apart from them, when objects really go. The
 * two can differ: a bound resource may have a count of zero and still be in the recording device's
 * list.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"

// A texture takes one reference on the device, however many levels it has. A level counts on its
// texture: holding both gives 2, and releasing the level returns the texture's remaining 1.
TEST_F(RecordingTest, ResourcesHoldTheDeviceAndLevelsCountWithTheirTexture)
{
    ULONG base = ReferenceCount(device);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    EXPECT_EQ(ReferenceCount(device), base + 1);

    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    EXPECT_EQ(ReferenceCount(texture), 2u);
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(ReferenceCount(device), base);
    EXPECT_TRUE(Recording().Resources().empty());
}

TEST_F(RecordingTest, BindingsKeepResourcesAliveWithoutShowingInTheCount)
{
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &buffer), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 24), D3D_OK);
    EXPECT_EQ(ReferenceCount(texture), 1u);

    // The caller's last references go here, but the bindings still hold both objects, so `texture`
    // can be compared below.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(Recording().Resources().size(), 2u) << "bound resources stay alive";
    EXPECT_EQ(Recording().BoundTexture(0), texture);

    // Unbinding is what destroys a resource whose count is already zero.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(Recording().Resources().size(), 1u);
    device->SetStreamSource(0, nullptr, 0);
    EXPECT_TRUE(Recording().Resources().empty());
}

TEST_F(RecordingTest, BackBufferReferencesCountOnTheDevice)
{
    ULONG base = ReferenceCount(device);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_EQ(ReferenceCount(device), base + 2);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(depth->Release(), 0u);
    // The count stays at zero, and no second reference is taken off the device, as the next check
    // shows.
    EXPECT_EQ(back->Release(), 0u) << "an extra release changes nothing";
    EXPECT_EQ(ReferenceCount(device), base);
}

TEST_F(RecordingTest, DeviceHoldsTheDirect3DObjectUntilItGoes)
{
    // One reference is the fixture's and one the device's.
    EXPECT_EQ(ReferenceCount(d3d), 2u);
    IDirect3D8* parent = nullptr;
    ASSERT_EQ(device->GetDirect3D(&parent), D3D_OK);
    EXPECT_EQ(parent, d3d);
    parent->Release();
    EXPECT_EQ(device->Release(), 0u);
    // Keeps the teardown from releasing the device a second time.
    device = nullptr;
    EXPECT_EQ(ReferenceCount(d3d), 1u);
    EXPECT_EQ(backend.Device(), nullptr);
}
