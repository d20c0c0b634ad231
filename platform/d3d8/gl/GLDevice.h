#pragma once
#include "platform/d3d8/FixedFunction.h"
#include "platform/d3d8/gl/GLPresenter.h"
#include "platform/d3d8/gl/GLStateCache.h"
#include "platform/d3d8/gl/GLWindowSurface.h"
#include "platform/d3d8/recording/RecordingDevice.h"
#include "platform/win32/Window.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The OpenGL device. The recording device underneath checks every call, keeps
// the state, the bindings and the CPU copies of every resource; this one
// draws: each surface is rendered upside down (row 0 of every image at GL's
// row 0) so that render targets sample as Direct3D samples them.
//
// Present draws the back buffer into the window's native surface (an EGL
// window surface) and swaps it; the frame stays there, shown again when the
// window is exposed and read back only when GetFrontBuffer asks for it. A
// window without a native surface (headless) gets the recording device's
// copy into its front image, from the back buffer read into its CPU copy.
//
// The device has no lights or materials (nothing in the system sets them):
// D3DRS_LIGHTING is kept as state only, and vertices are drawn with their own
// diffuse and specular colours (white and black when the format has none)
// whether it is on or off.
class GLDevice : public RecordingDevice {
public:
    GLDevice(RecordingDirect3D8& direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& parameters);
    ~GLDevice() override;

    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;

    void ResourceUnlocked(IDirect3DResource8& resource, UINT sub, const D3DBOX& dirty) override;
    void ResourceDestroyed(IDirect3DResource8& resource) override;

    // Not part of Direct3D: generated programs so far.
    size_t ProgramCount() const { return programs_.size(); }
    // Not part of Direct3D: copies of GPU pixels into CPU memory so far.
    size_t ReadBackCount() const { return readBacks_; }
    // Not part of Direct3D: clears and draws sent to OpenGL so far.
    size_t GLClearCount() const { return glClears_; }
    size_t GLColourClearCount() const { return glColourClears_; }
    size_t GLDrawCount() const { return glDraws_; }

protected:
    void PresentBackBuffer(HWND window, const RECT& source, const RECT* dest) override;
    // A surface that lives on the GPU and cannot be locked: its CPU copy is
    // brought up to date by a read-back when something reads it.
    bool KeepsCpuCopy(const IDirect3DSurface8& surface) const override;

private:
    // What a program's uniforms were last set to.
    struct UniformValues {
        D3DMATRIX worldView, projection;
        std::array<D3DMATRIX, kTextureStages> texMatrices;
        std::array<float, 4> viewport;
        D3DCOLOR textureFactor;
        DWORD alphaRef;
    };
    struct Program {
        GLuint name = 0;
        GLint worldView = -1, projection = -1, viewport = -1, texMatrix = -1, textureFactor = -1, alphaRef = -1;
        std::optional<UniformValues> uploaded;
    };
    // The sampler states of a stage, in the order BindTextures applies them.
    using SamplerStates = std::array<DWORD, 8>;
    // What a surface holds in full since its last clear, while nothing else
    // has written to it: a clear to the same values changes nothing.
    struct ClearedValues {
        std::optional<D3DCOLOR> colour;
        std::optional<float> depth;
        std::optional<DWORD> stencil;
    };
    // A draw that leaves the same image in the whole render target whatever
    // it held, and everything that image depends on.
    struct WholeTargetDraw {
        FixedFunctionKey program;
        const IDirect3DSurface8* target = nullptr;
        std::vector<std::byte> inputs; // textures, their states, texture transforms, factor, vertices
        bool operator==(const WholeTargetDraw&) const = default;
    };
    struct VertexLayout {
        GLuint buffer;
        DWORD fvf;
        UINT stride;
        bool operator==(const VertexLayout&) const = default;
    };

    void BindTarget();
    // The flags of a clear of these areas that would change something; notes what the surfaces then hold.
    DWORD ClearsNeeded(DWORD flags, const std::vector<D3DRECT>& areas, D3DCOLOR colour, float z, DWORD stencil);
    void Written(IDirect3DSurface8* surface) { cleared_.erase(surface); }
    // The flags of a clear still to be sent now; the rest is held back.
    DWORD HoldBack(DWORD flags, const std::vector<D3DRECT>& areas, D3DCOLOR colour, float z, DWORD stencil);
    void SendPendingClear();
    void ClearBound(GLbitfield mask); // glClear of the bound target, counted
    std::optional<WholeTargetDraw> WholeTargetDrawOf(D3DPRIMITIVETYPE type, UINT first, UINT count) const;
    // The render target's image after `draw`, kept to be copied back when the same draw comes again.
    void KeepWholeTargetImage(WholeTargetDraw draw);
    // False when the kept image is not that of `draw`.
    bool RestoreWholeTargetImage(const WholeTargetDraw& draw);
    void ForgetWholeTargetImage() { keptDraw_.reset(); }
    void CopyColour(GLuint from, GLuint to, GLsizei width, GLsizei height);
    bool PrepareDraw(UINT firstVertex, UINT vertexCount); // false: nothing to draw with
    void ApplyRenderStates();
    void SetUniforms(Program& program);
    void BindTextures(DWORD stages);
    void SetSamplerStates(DWORD stage);
    void BindVertices(DWORD fvf, UINT firstVertex, UINT vertexCount);
    Program& ProgramFor(const FixedFunctionKey& key);
    void ReadBack(IDirect3DSurface8& surface);
    void WriteUp(IDirect3DSurface8& surface);
    // The surface over the window's native one; null when it has none or refuses.
    GLWindowSurface* WindowSurfaceFor(HWND window);
    // The frame kept in the window's surface, into its front image (once per frame).
    void ReadKeptFrame(HWND window);
    void ShowKeptFrame(HWND window);
    struct Keeper : FrameKeeper {
        explicit Keeper(GLDevice& owner) : device(owner) {}
        void ShowKeptFrame(HWND window) override { device.ShowKeptFrame(window); }
        GLDevice& device;
    };

    GLStateCache gl_;
    GLuint framebuffer_ = 0, readFramebuffer_ = 0, vertexArray_ = 0;
    GLuint samplers_[kTextureStages] = {};
    std::array<std::optional<SamplerStates>, kTextureStages> samplerStates_;
    std::optional<VertexLayout> vertexLayout_;
    // What the framebuffer has attached; unknown after a reset or a destroyed
    // resource (a null depth buffer must be detached then as well).
    bool attachmentsKnown_ = false;
    IDirect3DSurface8* attachedColour_ = nullptr;
    IDirect3DSurface8* attachedDepth_ = nullptr;
    std::unordered_map<const IDirect3DSurface8*, ClearedValues> cleared_;
    // The parts of clears of the whole render target and depth buffer held
    // back until something reads or draws into them: a draw over the whole
    // target first makes the colour needless, and a copy of its kept image
    // needs neither. They never outlive the render target.
    ClearedValues pendingClear_;
    std::optional<WholeTargetDraw> keptDraw_;
    GLuint keptTexture_ = 0, keptFramebuffer_ = 0;
    GLsizei keptWidth_ = 0, keptHeight_ = 0;
    std::unordered_map<FixedFunctionKey, Program, FixedFunctionKeyHash> programs_;
    FixedFunctionKey lastKey_;
    Program* lastProgram_ = nullptr;
    std::unique_ptr<GLWindowSurface> windowSurface_;
    std::unique_ptr<GLPresenter> presenter_; // made at the first present into a window
    std::shared_ptr<Keeper> keeper_ = std::make_shared<Keeper>(*this);
    bool keptFrameRead_ = false;
    size_t readBacks_ = 0;
    size_t glClears_ = 0;
    size_t glColourClears_ = 0; // of them, those that clear colour
    size_t glDraws_ = 0;
};
