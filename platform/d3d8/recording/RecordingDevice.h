#pragma once
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/DeviceState.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/VolumeTexture.h"
#include "platform/d3d8/recording/RecordingBackend.h"

#include <array>
#include <concepts>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class RecordingDirect3D8;
struct RecordingShared;

// The recording device: keeps every resource in memory, logs every call with
// its arguments, and refuses what Direct3D 8 refuses (D3DERR_INVALIDCALL,
// with the reason in the log entry's note). It draws nothing; Clear fills the
// render target and depth buffer, Present copies the back buffer into the
// device window's front image, and GetFrontBuffer reads it back.
//
// Rules it enforces beyond argument checks:
// - Reset fails while a default-pool resource is held by the caller, or the
//   back buffer or depth buffer is; the device's own bindings do not count.
//   After a Reset every state, transform, binding, the viewport and the render
//   target are at their defaults; managed and system-memory resources keep
//   their contents.
// - Locks: see PixelStore and BufferStore. Default-pool textures are not
//   lockable unless dynamic; render targets and depth buffers are not
//   lockable (D16_LOCKABLE is), nor the back buffer without
//   D3DPRESENTFLAG_LOCKABLE_BACKBUFFER.
// - Draws need a scene, a vertex shader (an FVF), stream 0, and unlocked
//   buffers and textures; vertex and index ranges must lie inside the
//   buffers, and every index read must fall inside [minIndex, minIndex +
//   vertexCount).
// - The device is lost while the backend's cooperative level says so: Present
//   then answers D3DERR_DEVICELOST, and Reset too until the level is
//   D3DERR_DEVICENOTRESET.
class RecordingDevice : public IDirect3DDevice8, public ResourceOwner {
public:
    RecordingDevice(RecordingDirect3D8& direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                    const D3DPRESENT_PARAMETERS& parameters);
    ~RecordingDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride, const RGNDATA* dirty) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;

    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture8** texture) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      IDirect3DSurface8** surface) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;

    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                               DWORD usage) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT DeletePixelShader(DWORD handle) override;

    // ResourceOwner.
    IDirect3DDevice8* Device() override { return this; }
    bool Logging() const override { return shared_.log.Enabled(); }
    void ResourceCall(const IDirect3DResource8& resource, const char* call, std::vector<std::string> args,
                      HRESULT result) override;
    void ResourceUnlocked(IDirect3DResource8&, UINT, const D3DBOX&) override {}
    void ResourceDestroyed(IDirect3DResource8& resource) override;

    // Not part of Direct3D: what tests inspect.
    const DeviceState& State() const { return state_; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return parameters_; }
    IDirect3DSurface8* BackBuffer() const { return backBuffer_.get(); }
    IDirect3DSurface8* AutoDepthStencil() const { return autoDepth_.get(); }
    IDirect3DSurface8* RenderTarget() const { return renderTarget_; }
    IDirect3DSurface8* DepthStencil() const { return depthStencil_; }
    IDirect3DBaseTexture8* BoundTexture(DWORD stage) const { return stage < kTextureStages ? textures_[stage] : nullptr; }
    IDirect3DVertexBuffer8* StreamSource(UINT stream, UINT* stride = nullptr) const;
    IDirect3DIndexBuffer8* Indices(UINT* baseVertex = nullptr) const;
    bool InScene() const { return inScene_; }
    // Texture stages a draw now would process (see StageCascade.h).
    DWORD ProcessedStageCount() const;
    // Free-standing resources alive, in creation order.
    const std::vector<IDirect3DResource8*>& Resources() const { return resources_; }

protected:
    // Shows the `source` rectangle of the back buffer (checked by Present) in
    // `window`, stretched over `dest` (null: the whole drawing area); this
    // device copies it into the window's front image.
    virtual void PresentBackBuffer(HWND window, const RECT& source, const RECT* dest);
    // Whether Clear fills the surface's CPU copy (this device keeps every one).
    virtual bool KeepsCpuCopy(const IDirect3DSurface8&) const { return true; }
    // The window Present and GetFrontBuffer use without an override.
    HWND DeviceWindow() const { return parameters_.hDeviceWindow ? parameters_.hDeviceWindow : focusWindow_; }

private:
    struct Stream {
        IDirect3DVertexBuffer8* buffer = nullptr;
        UINT stride = 0;
    };

    void LastReferenceReleased() override;
    HRESULT Log(const char* call, std::vector<std::string> args, HRESULT result, std::string note = {},
                std::string created = {});
    // For the calls made around every draw: `format` makes the arguments only
    // when the log keeps calls.
    template <std::invocable Format>
    HRESULT Log(const char* call, const Format& format, HRESULT result, std::string note = {})
    {
        return Log(call, shared_.log.Enabled() ? format() : std::vector<std::string>{}, result, std::move(note));
    }
    std::optional<HRESULT> Scripted(const char* call) const;
    std::string NewName(const char* kind);
    PixelStore::Rules TextureRules(DWORD usage, D3DPOOL pool) const;
    HRESULT CheckTexture(DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DRESOURCETYPE type, std::string& note) const;
    template <class T>
    T* Register(T* resource);
    void CreateImplicitSurfaces();
    void ResetState();
    void UnbindAll();
    HRESULT CheckDraw(UINT firstVertex, UINT vertexCount, std::string& note) const;
    void FillRect(IDirect3DSurface8& surface, const RECT& rect, bool colour, D3DCOLOR argb, float z, DWORD stencil);
    RECT ViewportRect() const;
    // A new odd handle in `shaders` when the arguments were `given`.
    HRESULT CreateShader(const char* call, std::vector<std::string> args, bool given, std::set<DWORD>& shaders,
                         DWORD* handle);
    // Forgets the handle, and unbinds it where it is `bound`.
    HRESULT DeleteShader(const char* call, DWORD handle, std::set<DWORD>& shaders, DWORD& bound);

    RecordingDirect3D8& direct3d_;
    RecordingShared& shared_;
    UINT adapter_;
    HWND focusWindow_;
    DWORD behaviorFlags_;
    D3DPRESENT_PARAMETERS parameters_;
    DeviceState state_;
    std::unique_ptr<IDirect3DSurface8> backBuffer_;
    std::unique_ptr<IDirect3DSurface8> autoDepth_;
    IDirect3DSurface8* renderTarget_ = nullptr;
    IDirect3DSurface8* depthStencil_ = nullptr;
    std::array<IDirect3DBaseTexture8*, kTextureStages> textures_{};
    std::vector<Stream> streams_;
    IDirect3DIndexBuffer8* indices_ = nullptr;
    UINT baseVertex_ = 0;
    bool inScene_ = false;
    std::set<DWORD> vertexShaders_;
    std::set<DWORD> pixelShaders_;
    DWORD nextShader_ = 1;
    std::vector<IDirect3DResource8*> resources_;
    std::map<std::string, int> nameCounts_;
};
