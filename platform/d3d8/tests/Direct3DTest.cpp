/*
 * Drives the recording Direct3D 8 backend through its public interfaces, from the entry point to a
 * created device. The plain tests construct a RecordingBackend, change its Config() to describe
 * other hardware, and expect queries and CreateDevice to answer from it. The RecordingTest cases
 * start with a device and look at Recording() and the backend's log to see what a failed call left
 * behind. A backend has to exist before an IDirect3D8 can be obtained, and the tests release their
 * interfaces while it is still in scope.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/Texture.h"

// The first call runs before the backend is constructed, so its null comes from the missing
// backend although the version is right. With the backend in place, 120 fails on the version alone
// and 220 succeeds.
TEST(Direct3DCreate8, NeedsSdkVersion220AndAnInstalledBackend)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr) << "no backend installed";
    RecordingBackend backend;
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    // Release returns the references that remain, so 0 shows that creation handed out exactly one.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(RecordingDirect3D8, AdaptersModesAndCapsComeFromTheConfiguration)
{
    RecordingBackend backend;
    // The second adapter starts as a copy of the defaults and becomes index 1, while adapter 0
    // stays as it was. Differing answers for the two indices show that queries look at the adapter
    // they were asked about.
    RecordingAdapter second = DefaultRecordingAdapter();
    second.desktop.Format = D3DFMT_R5G6B5;
    second.modes = {{800, 600, 72, D3DFMT_R5G6B5}};
    second.caps.MaxTextureWidth = 512;
    second.hasHal = false;
    backend.Config().adapters.push_back(second);
    IDirect3D8* d3d = backend.CreateDirect3D();

    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 1u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(1, 0, &mode), D3D_OK);
    EXPECT_EQ(mode.RefreshRate, 72u);
    // The list holds one mode, so index 1 is already one past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(1, 1, &mode), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    D3DCAPS8 caps;
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE) << "no HAL";
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // Adapter 0 still reports the default 2048, so the 512 given to the second adapter did not
    // leak into it.
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
    D3DADAPTER_IDENTIFIER8 id;
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    // With two adapters the valid indices are 0 and 1, which makes 2 the first invalid one.
    // GetAdapterMonitor has no HRESULT to return, so there a bad index shows as a null handle.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    EXPECT_EQ(d3d->GetAdapterMonitor(5), nullptr);
    d3d->Release();
}

TEST(RecordingDirect3D8, FormatChecksFollowTheFormatLists)
{
    RecordingBackend backend;
    IDirect3D8* d3d = backend.CreateDirect3D();
    // This is a reference into the live configuration. The object was created before the edits
    // below, yet its answers change with them, so the lists are consulted at the time of the
    // query.
    RecordingAdapter& a = backend.Config().adapters[0];
    // Asks the same question before and after the edit, so a different answer can come only from
    // the changed list.
    auto texture = [&](D3DFORMAT f) {
        return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f);
    };
    EXPECT_EQ(texture(D3DFMT_R8G8B8), D3D_OK);
    std::erase(a.textureFormats, D3DFMT_R8G8B8);
    EXPECT_EQ(texture(D3DFMT_R8G8B8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_V8U8),
              D3DERR_NOTAVAILABLE);
    // Clearing this capability bit is enough to refuse a cube texture, with the format lists left
    // alone.
    a.caps.TextureCaps &= ~D3DPTEXTURECAPS_CUBEMAP;
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);

    // Windowed devices present in the desktop's format; full screen in a listed mode's.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK);
    // This line and the next pass the same formats and differ in the last argument. R5G6B5 fails
    // windowed because the desktop is X8R8G8B8, and passes full screen because a listed mode uses
    // it.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8), D3D_OK);
    std::erase(a.depthFormats, D3DFMT_D24S8);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    d3d->Release();
}

// FailNext scripts results by method name, once unless a count is given. The two scripts are
// queued together and do not disturb one another: the texture failure is used up first, and
// BeginScene then fails twice and succeeds on the third call.
TEST_F(RecordingTest, ScriptedFailuresHitTheNamedCallsOnly)
{
    backend.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    backend.FailNext("BeginScene", E_FAIL, 2);
    // A deliberately bad non-null value. If it started as null, the check after the failed call
    // could not tell whether CreateTexture had cleared the output.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(Recording().Resources().empty());
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
    EXPECT_EQ(device->BeginScene(), E_FAIL);
    EXPECT_EQ(device->BeginScene(), E_FAIL);
    // A scripted failure must not have the side effect of the real call. Otherwise the device
    // would count as inside a scene and the next BeginScene would be wrong for another reason.
    EXPECT_FALSE(Recording().InScene());
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);

    backend.FailNext("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RecordingTest, CreationRefusesUnsupportedFormatsAndSizes)
{
    // The erased format makes the first creation fail. The calls after it use a supported format
    // and break one other rule at a time.
    std::erase(backend.Config().adapters[0].textureFormats, D3DFMT_A4R4G4B4);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    // The default adapter allows a width of 2048, so 4096 is too large.
    EXPECT_EQ(device->CreateTexture(4096, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    // An 8 x 8 texture has the levels 8, 4, 2 and 1, so four is the longest chain and a fifth
    // level cannot exist.
    EXPECT_EQ(device->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    // Render targets have to live in D3DPOOL_DEFAULT, so the managed pool is what is refused here.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    IDirect3DSurface8* depth = nullptr;
    EXPECT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &depth),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_TRUE(Recording().Resources().empty());
    // Record 0 is the A4R4G4B4 creation. This relies on the fixture handing over an empty log.
    EXPECT_EQ(backend.Log().Records()[0].note, "format not supported");
}

// The refused cases come first, so the single device pointer can be checked for null once after
// them. Variations are made on copies of p, because a successful CreateDevice writes the values it
// chose back into the structure it is given.
TEST(RecordingDirect3D8, CreateDeviceChecksAndFillsInThePresentParameters)
{
    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(320, 240);
    IDirect3D8* d3d = backend.CreateDirect3D();
    D3DPRESENT_PARAMETERS p;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;

    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_INVALIDCALL) << "no window";
    // Behaviour flags of 0 name no vertex processing mode, and one has to be chosen.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, 0, &p, &device), D3DERR_INVALIDCALL)
        << "no vertex processing";
    D3DPRESENT_PARAMETERS multi = p;
    multi.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    multi.SwapEffect = D3DSWAPEFFECT_FLIP;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &multi, &device),
              D3DERR_INVALIDCALL) << "multisampling needs DISCARD";
    D3DPRESENT_PARAMETERS depth = p;
    depth.EnableAutoDepthStencil = TRUE;
    depth.AutoDepthStencilFormat = D3DFMT_D24X4S4;
    // The depth format is taken off the adapter's list, so the automatic depth buffer cannot be
    // made and device creation fails as a whole.
    std::erase(backend.Config().adapters[0].depthFormats, D3DFMT_D24X4S4);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &depth, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);

    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                &p, &device),
              D3D_OK) << backend.Log().Text();
    EXPECT_EQ(p.BackBufferWidth, 320u) << "a windowed back buffer of 0 takes the window's size";
    EXPECT_EQ(p.BackBufferHeight, 240u);
    EXPECT_EQ(p.BackBufferCount, 1u);
    // Some initial render states depend on how the device was created. Without an automatic depth
    // buffer ZENABLE starts as D3DZB_FALSE, and the software vertex processing flag shows up as
    // its render state being TRUE.
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE)) << "no depth buffer";
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->Release();

    // Copied after p was filled in, so the back buffer count is already 1. The size is replaced,
    // since full screen needs a listed mode: 800 x 600 is refused at 72 Hz and accepted at 85 Hz.
    D3DPRESENT_PARAMETERS full = p;
    full.Windowed = FALSE;
    full.BackBufferWidth = 800;
    full.BackBufferHeight = 600;
    full.FullScreen_RefreshRateInHz = 72;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &full, &device),
              D3DERR_INVALIDCALL) << "no 72 Hz mode";
    full.FullScreen_RefreshRateInHz = 85;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &full, &device),
              D3D_OK);
    device->Release();
    d3d->Release();
}
