// Reads any bytes as an in-memory .dds image and makes 2D and cube textures
// of it on the recording backend, as the file says and converted.
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/d3dx/D3DXTexture.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/win32/Window.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {
// Members are initialised in the order declared, so the backend exists before d3d is made from it.
// On destruction the body releases the device and d3d first, and the backend goes after them.
struct RecordingDevice8 {
    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(64, 64);
    IDirect3D8* d3d = backend.CreateDirect3D();
    IDirect3DDevice8* device = nullptr;

    RecordingDevice8()
    {
        // One device serves the whole run and nothing here reads the log, so recording would only
        // pile up entries.
        backend.Log().SetEnabled(false);
        D3DPRESENT_PARAMETERS p;
        p.BackBufferWidth = p.BackBufferHeight = 64;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = &window;
        p.Windowed = TRUE;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device)))
            std::abort(); // nothing would be tested
    }
    ~RecordingDevice8()
    {
        SafeRelease(device);
        SafeRelease(d3d);
    }
};

// Uses width for both sides, so the result is square unless D3DX_DEFAULT leaves the size to the
// file. A refused image is a normal outcome; a texture that was made is released, as the device
// outlives the input.
void Create2D(IDirect3DDevice8* device, const std::uint8_t* data, UINT size, UINT width, D3DFORMAT format)
{
    IDirect3DTexture8* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, width, D3DX_DEFAULT, 0, format,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                      nullptr, &texture)))
        texture->Release();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RecordingDevice8 d3d;
    const auto bytes = static_cast<UINT>(size);
    D3DXIMAGE_INFO info;
    // Bytes without readable image information stop here, and the width found is needed below.
    if (FAILED(D3DXGetImageInfoFromFileInMemory(data, bytes, &info)))
        return 0;
    Create2D(d3d.device, data, bytes, D3DX_DEFAULT, D3DFMT_UNKNOWN);
    // A third of the width, rounded up, forces scaling as well as conversion: 8 gives 3, and 1
    // stays 1 instead of falling to 0.
    Create2D(d3d.device, data, bytes, (info.Width + 2) / 3, D3DFMT_A8R8G8B8);
    IDirect3DCubeTexture8* cube = nullptr;
    // Tried on flat images too, where failure is as acceptable as success.
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(d3d.device, data, bytes, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 0, nullptr, nullptr, &cube)))
        cube->Release();
    return 0;
}
