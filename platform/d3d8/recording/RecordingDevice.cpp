/*
 * Plays a Direct3D 8 device in memory: calls are checked against the adapter's caps and the
 * device's own state, written to the shared log, and, when accepted, change that state or the
 * pixels kept on the CPU. The usual path of a method is to build its argument texts, let a
 * scripted result answer first, refuse bad input with a note, then act and log success. Bound
 * resources go through Rebind, which keeps their binding counts right. Draws put no pixels
 * anywhere here; they are validated and handed to an observer. Reset rebuilds the implicit
 * surfaces and the default state.
 */
#include "platform/d3d8/recording/RecordingDevice.h"

#include "platform/d3d8/CallFormat.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/StageCascade.h"
#include "platform/d3d8/recording/RecordingDirect3D8.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <cstring>

namespace {
// Moves a device slot from one resource to another, either of which may be null. The new binding
// is counted before the old one is released because both can be the same resource, as when
// SetRenderTarget keeps the current target; releasing first could take its count to zero in the
// middle of the change.
template <class T>
void Rebind(T*& slot, T* value)
{
    if (value)
        value->AddBinding();
    if (slot)
        slot->ReleaseBinding();
    slot = value;
}

// Small values in decimal, large ones (colours, masks, flags) in hex.
std::string Value(DWORD value)
{
    // The cut is at 16 bits: 65535 is written in decimal and 65536 in hex. A small flag set
    // therefore reads as decimal too, for example 0x100 as 256.
    return value <= 0xFFFF ? Dec(value) : Hex(value);
}

// Writes the sixteen elements row by row. Counting from 0, element 6 is m[1][2], since 6 / 4 is 1
// and 6 % 4 is 2.
std::string MatrixArg(const D3DMATRIX* m)
{
    if (!m)
        return "null";
    std::string text = "{";
    for (int i = 0; i < 16; ++i)
        text += (i ? "," : "") + Float(m->m[i / 4][i % 4]);
    return text + "}";
}

// Keeps a null array and an empty one apart in the log because Clear treats them differently. The
// null test comes first, so a null array reads as "null" whatever the count says.
std::string RectsArg(DWORD count, const D3DRECT* rects)
{
    if (!rects)
        return "null";
    if (count == 0)
        return "empty";
    std::string text;
    for (DWORD i = 0; i < count; ++i) {
        RECT r{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
        text += (i ? " " : "") + RectArg(&r);
    }
    return text;
}

// Edges are half-open, so rectangles that only touch do not intersect. {0, 0, 100, 100} and {50,
// 50, 200, 80} give {50, 50, 100, 80}. out is written even when the answer is false and may then
// be inverted, so use it only after true.
bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

RECT WholeRect(const PixelStore& p)
{
    return {0, 0, static_cast<LONG>(p.Width()), static_cast<LONG>(p.Height())};
}

// An empty or inverted rectangle is not inside anything. The right and bottom edges may equal the
// size, because they are exclusive: {0, 0, 640, 480} fits a 640 x 480 store.
bool Inside(const RECT& r, const PixelStore& p)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
        r.right <= static_cast<LONG>(p.Width()) && r.bottom <= static_cast<LONG>(p.Height());
}

// Finds out the kind of texture by casting, then looks at each mip level, for a cube on all six
// faces. One locked level is enough for true. A null pointer fails the three casts and gives
// false.
bool AnyLevelLocked(const IDirect3DBaseTexture8* texture)
{
    if (auto* t = dynamic_cast<const IDirect3DTexture8*>(texture)) {
        for (UINT l = 0; l < t->GetLevelCount(); ++l)
            if (t->Level(l)->Pixels().Locked())
                return true;
    } else if (auto* c = dynamic_cast<const IDirect3DCubeTexture8*>(texture)) {
        for (UINT f = 0; f < 6; ++f)
            for (UINT l = 0; l < c->GetLevelCount(); ++l)
                if (c->Face(static_cast<D3DCUBEMAP_FACES>(f), l)->Pixels().Locked())
                    return true;
    } else if (auto* v = dynamic_cast<const IDirect3DVolumeTexture8*>(texture)) {
        for (UINT l = 0; l < v->GetLevelCount(); ++l)
            if (v->Level(l)->Pixels().Locked())
                return true;
    }
    return false;
}
}

// Takes a reference on the Direct3D object, which the device uses until its destructor ends. The
// implicit surfaces are made before ResetState because that binds them as target and depth buffer.
// The device joins the shared list last, at the back, where RecordingBackend::Device() looks for
// the newest one.
RecordingDevice::RecordingDevice(RecordingDirect3D8& direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                 const D3DPRESENT_PARAMETERS& parameters)
    : direct3d_(direct3d), shared_(direct3d.Shared()), adapter_(adapter), focusWindow_(focusWindow),
      behaviorFlags_(behaviorFlags), parameters_(parameters)
{
    direct3d_.AddRef();
    // At least one stream exists whatever the caps say, because CheckDraw reads streams_[0]
    // without a range check. Changing MaxStreams in the configuration later does not resize a
    // living device's table.
    streams_.resize(std::max<DWORD>(1, shared_.Adapter(adapter_)->caps.MaxStreams));
    CreateImplicitSurfaces();
    ResetState();
    shared_.devices.push_back(this);
}

// Bindings go first, so no slot still points at an implicit surface when it is freed. Leaving the
// shared list lets RecordingBackend::Device() fall back to the next newest device. The Direct3D
// object is released last, since that may end it and the device still needs shared_ before then.
RecordingDevice::~RecordingDevice()
{
    UnbindAll();
    backBuffer_.reset();
    autoDepth_.reset();
    std::erase(shared_.devices, this);
    direct3d_.Release();
}

// Requires a device made with new, and nothing may touch the object once the call returns.
void RecordingDevice::LastReferenceReleased()
{
    delete this;
}

// Hands the result back, so a method can log and return in one statement. A failed call loses its
// created name, while the note is kept for either outcome. Nothing is assembled for the log while
// it is disabled.
HRESULT RecordingDevice::Log(const char* call, std::vector<std::string> args, HRESULT result, std::string note,
                             std::string created)
{
    if (shared_.log.Enabled())
        shared_.log.Add(
            {call, std::move(args), result, result < 0 ? std::string() : std::move(created), std::move(note)});
    return result;
}

// Uses up a queued result, so a method may ask only once per call; a second question would eat the
// result meant for the next call.
std::optional<HRESULT> RecordingDevice::Scripted(const char* call) const
{
    return shared_.TakeScripted(call);
}

// Each kind counts from 1: texture1, texture2, then vb1 for the first vertex buffer. The creation
// methods ask for a name after their checks have passed, so a refused creation uses up no number,
// and numbers are not handed out again when a resource dies.
std::string RecordingDevice::NewName(const char* kind)
{
    return kind + std::to_string(++nameCounts_[kind]);
}

// Logs a call made on a resource instead of on the device. The resource itself is not used, so its
// name appears only if args contains it. Add drops the record when the log is disabled.
void RecordingDevice::ResourceCall(const IDirect3DResource8&, const char* call, std::vector<std::string> args,
                                   HRESULT result)
{
    shared_.log.Add({call, std::move(args), result, {}, {}});
}

// Has to run before the resource's memory goes, or Reset would walk a dangling pointer in
// resources_.
void RecordingDevice::ResourceDestroyed(IDirect3DResource8& resource)
{
    std::erase(resources_, &resource);
}

// The list does not own its entries; it exists so that Reset can find what callers still hold.
// Implicit surfaces are not entered, and Reset looks at them separately.
template <class T>
T* RecordingDevice::Register(T* resource)
{
    resources_.push_back(resource);
    return resource;
}

// Unlike GetStreamSource, adds no reference and logs nothing, so the pointer is good only while
// the buffer lives. For a stream out of range the answer is null and *stride stays as it was.
IDirect3DVertexBuffer8* RecordingDevice::StreamSource(UINT stream, UINT* stride) const
{
    if (stream >= streams_.size())
        return nullptr;
    if (stride)
        *stride = streams_[stream].stride;
    return streams_[stream].buffer;
}

// Lends the pointer without a reference or a log entry. It is null when no index buffer is set,
// but the base vertex is written even then.
IDirect3DIndexBuffer8* RecordingDevice::Indices(UINT* baseVertex) const
{
    if (baseVertex)
        *baseVertex = baseVertex_;
    return indices_;
}

DWORD RecordingDevice::ProcessedStageCount() const
{
    std::array<bool, kTextureStages> bound{};
    for (DWORD stage = 0; stage < kTextureStages; ++stage)
        bound[stage] = textures_[stage] != nullptr;
    // The leading :: picks the free function; without it the name would find this member. Only
    // whether a stage has a texture is passed on, not which one.
    return ::ProcessedStageCount(state_, bound);
}

// Sizes and formats come from parameters_, so those must be up to date. Assigning a new surface
// destroys the old one, so on a Reset the slots must have been emptied by UnbindAll beforehand.
// Row padding is read from the configuration at this moment and stays with the surfaces.
void RecordingDevice::CreateImplicitSurfaces()
{
    PixelStore::Rules rules;
    rules.rowPadding = shared_.config.rowPadding;
    rules.lockable = (parameters_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    backBuffer_ = std::make_unique<IDirect3DSurface8>(
        *this, ResourceDesc{D3DRTYPE_SURFACE, parameters_.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                            "backbuffer"},
        ResourceLife::Implicit, nullptr, parameters_.BackBufferWidth, parameters_.BackBufferHeight, rules);
    // Dropped even when no new one follows, so that after a Reset without automatic depth
    // ResetState binds null instead of the old surface.
    autoDepth_.reset();
    if (parameters_.EnableAutoDepthStencil) {
        // The same rules object serves both surfaces, so the back buffer's lockable flag has to be
        // replaced here: the depth surface is lockable by its format, not by the present flags.
        rules.lockable = parameters_.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE;
        autoDepth_ = std::make_unique<IDirect3DSurface8>(
            *this, ResourceDesc{D3DRTYPE_SURFACE, parameters_.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL,
                                D3DPOOL_DEFAULT, "autodepth"},
            ResourceLife::Implicit, nullptr, parameters_.BackBufferWidth, parameters_.BackBufferHeight, rules);
    }
}

// Restores the default state and the implicit target and depth buffer, and ends an open scene.
// Textures, streams and indices are left alone; Reset clears those through UnbindAll first.
void RecordingDevice::ResetState()
{
    state_ = DefaultDeviceState(parameters_, behaviorFlags_);
    Rebind(renderTarget_, backBuffer_.get());
    Rebind(depthStencil_, autoDepth_.get());
    inScene_ = false;
}

// Empties the slots and drops their binding counts. Afterwards renderTarget_ is null, which Clear,
// SetViewport and GetRenderTarget do not expect, so ResetState must follow unless the device is
// being destroyed. The casts give Rebind a pointer type to deduce; a bare nullptr would not
// compile.
void RecordingDevice::UnbindAll()
{
    for (IDirect3DBaseTexture8*& texture : textures_)
        Rebind(texture, static_cast<IDirect3DBaseTexture8*>(nullptr));
    for (Stream& stream : streams_) {
        Rebind(stream.buffer, static_cast<IDirect3DVertexBuffer8*>(nullptr));
        stream.stride = 0;
    }
    Rebind(indices_, static_cast<IDirect3DIndexBuffer8*>(nullptr));
    baseVertex_ = 0;
    Rebind(renderTarget_, static_cast<IDirect3DSurface8*>(nullptr));
    Rebind(depthStencil_, static_cast<IDirect3DSurface8*>(nullptr));
}

// Device and frame.

HRESULT RecordingDevice::TestCooperativeLevel()
{
    // A scripted result answers for this one call and leaves the stored level as it is; the next
    // call reports the level again.
    if (auto scripted = Scripted("TestCooperativeLevel"))
        return Log("TestCooperativeLevel", {}, *scripted);
    return Log("TestCooperativeLevel", {}, shared_.cooperativeLevel);
}

// Works in two halves: checks that leave the device unchanged, then the rebuild. A refusal at any
// point of the first half, scripted or not, keeps the old surfaces, state and cooperative level.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    std::vector<std::string> args;
    if (parameters)
        args = {Dec(parameters->BackBufferWidth), Dec(parameters->BackBufferHeight),
                FormatName(parameters->BackBufferFormat), Bool(parameters->Windowed)};
    if (auto scripted = Scripted("Reset"))
        return Log("Reset", args, *scripted);
    if (!parameters)
        return Log("Reset", args, D3DERR_INVALIDCALL);
    // Only a device still lost is refused. With D3DERR_DEVICENOTRESET, or with a working device,
    // the reset goes on.
    if (shared_.cooperativeLevel == D3DERR_DEVICELOST)
        return Log("Reset", args, D3DERR_DEVICELOST);
    // Collects the names of default-pool resources that callers still reference, to be given in
    // the note. The device's own bindings do not count, because UnbindAll drops them below.
    // Resources of other pools survive a reset and are passed over.
    std::string held;
    for (IDirect3DResource8* r : resources_)
        if (r->Desc().pool == D3DPOOL_DEFAULT && r->CallerReferences() > 0)
            held += (held.empty() ? "" : ", ") + r->Name();
    // These two are not in resources_, so they need a loop of their own. autoDepth_ is null when
    // no automatic depth buffer was asked for.
    for (IDirect3DSurface8* implicit : {backBuffer_.get(), autoDepth_.get()})
        if (implicit && implicit->CallerReferences() > 0)
            held += (held.empty() ? "" : ", ") + implicit->Name();
    if (!held.empty())
        return Log("Reset", args, D3DERR_INVALIDCALL, "still held: " + held);
    // The check works on a copy because it may change the parameters. The caller's structure gets
    // the result only after success and is untouched by a refusal.
    D3DPRESENT_PARAMETERS checked = *parameters;
    std::string note;
    if (HRESULT hr = direct3d_.PresentParametersResult(adapter_, focusWindow_, checked, note); hr != D3D_OK)
        return Log("Reset", args, hr, note);
    *parameters = checked;
    parameters_ = checked;
    // The order matters: the slots must let go of the old surfaces before CreateImplicitSurfaces
    // destroys them, and ResetState can bind the new ones only once they exist.
    UnbindAll();
    CreateImplicitSurfaces();
    ResetState();
    shared_.cooperativeLevel = D3D_OK;
    return Log("Reset", args, D3D_OK);
}

HRESULT RecordingDevice::BeginScene()
{
    if (auto scripted = Scripted("BeginScene"))
        return Log("BeginScene", {}, *scripted);
    // Scenes do not nest. A refused or scripted BeginScene leaves inScene_ as it was, so drawing
    // is refused afterwards if no scene was open.
    if (inScene_)
        return Log("BeginScene", {}, D3DERR_INVALIDCALL, "already in a scene");
    inScene_ = true;
    return Log("BeginScene", {}, D3D_OK);
}

HRESULT RecordingDevice::EndScene()
{
    if (auto scripted = Scripted("EndScene"))
        return Log("EndScene", {}, *scripted);
    if (!inScene_)
        return Log("EndScene", {}, D3DERR_INVALIDCALL, "no scene");
    inScene_ = false;
    return Log("EndScene", {}, D3D_OK);
}

HRESULT RecordingDevice::Present(const RECT* source, const RECT* dest, HWND destWindowOverride,
                                 const RGNDATA* dirty)
{
    std::vector<std::string> args{RectArg(source), RectArg(dest), WindowArg(destWindowOverride),
                                  dirty ? "region" : "null"};
    if (auto scripted = Scripted("Present"))
        return Log("Present", args, *scripted);
    if (inScene_)
        return Log("Present", args, D3DERR_INVALIDCALL, "inside a scene");
    // A device that is lost and one that is waiting for a reset both answer D3DERR_DEVICELOST
    // here; TestCooperativeLevel tells them apart.
    if (shared_.cooperativeLevel != D3D_OK)
        return Log("Present", args, D3DERR_DEVICELOST);
    HWND window = destWindowOverride ? destWindowOverride : DeviceWindow();
    const PixelStore& back = backBuffer_->Pixels();
    RECT src = source ? *source : WholeRect(back);
    // The source must lie wholly within the back buffer, while a destination that reaches past the
    // window is accepted and clipped by PresentBackBuffer.
    if (!Inside(src, back))
        return Log("Present", args, D3DERR_INVALIDCALL, "source outside the back buffer");
    PresentBackBuffer(window, src, dest);
    // Comes after the copy, so whoever is notified finds the new frame in the window's front
    // image.
    NotifyFramePresented(window);
    return Log("Present", args, D3D_OK);
}

// Copies and scales the back buffer into the window's front image, taking the nearest source pixel
// at or before each position. Pixels outside the destination keep what an earlier present left
// there.
void RecordingDevice::PresentBackBuffer(HWND window, const RECT& src, const RECT* dest)
{
    const PixelStore& back = backBuffer_->Pixels();
    FrontImage& front = window->front;
    // A changed client size starts a new image in opaque black, so the old picture is not kept or
    // stretched.
    if (front.width != window->client.cx || front.height != window->client.cy) {
        front.width = window->client.cx;
        front.height = window->client.cy;
        front.pixels.assign(static_cast<size_t>(front.width) * front.height, 0xFF000000);
    }
    RECT dst = dest ? *dest : RECT{0, 0, front.width, front.height};
    RECT visible;
    // An empty or inverted destination ends here, which also keeps dw and dh above zero for the
    // divisions below. A window without a client area has no visible part and ends here too.
    if (dst.right <= dst.left || dst.bottom <= dst.top || !Intersect(dst, RECT{0, 0, front.width, front.height}, visible))
        return;
    LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    LONG sw = src.right - src.left, sh = src.bottom - src.top;
    const UINT bpp = DescribeFormat(back.Format()).bytesPerPixel;
    for (LONG y = visible.top; y < visible.bottom; ++y) {
        // Positions are measured from dst, not from the visible part, so an image partly off the
        // window is cropped and not squeezed. With a source 640 wide from 0 and a destination from
        // 100 to 420, window column 110 reads source column 10 * 640 / 320 = 20.
        UINT sy = static_cast<UINT>(src.top + (y - dst.top) * sh / dh);
        const std::byte* row = back.Bytes().data() + static_cast<size_t>(sy) * back.RowPitch();
        for (LONG x = visible.left; x < visible.right; ++x) {
            UINT sx = static_cast<UINT>(src.left + (x - dst.left) * sw / dw);
            D3DCOLOR argb = 0;
            UnpackColour(back.Format(), row + static_cast<size_t>(sx) * bpp, argb);
            front.pixels[static_cast<size_t>(y) * front.width + x] = argb;
        }
    }
}

// Right and bottom are exclusive: X 100 with Width 200 ends at 300.
RECT RecordingDevice::ViewportRect() const
{
    const D3DVIEWPORT8& v = state_.viewport;
    return {static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
            static_cast<LONG>(v.Y + v.Height)};
}

// Writes one value over a rectangle, as a colour or as depth and stencil. There is no bounds
// check, so callers must have clipped the rectangle to the surface, as Clear does.
void RecordingDevice::FillRect(IDirect3DSurface8& surface, const RECT& rect, bool colour, D3DCOLOR argb, float z,
                               DWORD stencil)
{
    PixelStore& p = surface.Pixels();
    UINT bytes = DescribeFormat(p.Format()).bytesPerPixel;
    std::byte pixel[4] = {};
    // The value is packed once, in the surface's own format. A format the packer refuses leaves
    // the surface untouched.
    bool packed = colour ? PackColour(p.Format(), argb, pixel) : PackDepthStencil(p.Format(), z, stencil, pixel);
    if (!packed || rect.right <= rect.left)
        return;
    // one row of the value, copied into every row of the rectangle
    std::vector<std::byte> row(static_cast<size_t>(rect.right - rect.left) * bytes);
    for (size_t at = 0; at < row.size(); at += bytes)
        std::memcpy(row.data() + at, pixel, bytes);
    for (LONG y = rect.top; y < rect.bottom; ++y)
        std::memcpy(p.Bytes().data() + static_cast<size_t>(y) * p.RowPitch() + static_cast<size_t>(rect.left) * bytes,
                    row.data(), row.size());
}

// Checks all arguments first, then fills the areas. The areas are clipped twice, to the viewport
// and to each surface, because FillRect trusts its rectangle.
HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                               DWORD stencil)
{
    std::vector<std::string> args{Dec(count), RectsArg(count, rects), Hex(flags), Hex(colour), Float(z), Dec(stencil)};
    if (auto scripted = Scripted("Clear"))
        return Log("Clear", args, *scripted);
    if (count > 0 && !rects)
        return Log("Clear", args, D3DERR_INVALIDCALL, "no rectangles");
    // At least one of the three flags is needed, and any other bit is refused.
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return Log("Clear", args, D3DERR_INVALIDCALL, "bad flags");
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
        return Log("Clear", args, D3DERR_INVALIDCALL, "no depth buffer");
    // Reads depthStencil_ without a null test; the check just before has already turned away a
    // stencil clear with no depth buffer.
    if ((flags & D3DCLEAR_STENCIL) && DescribeFormat(depthStencil_->Desc().format).stencilBits == 0)
        return Log("Clear", args, D3DERR_INVALIDCALL, "depth buffer without stencil");
    if (z < 0.0f || z > 1.0f)
        return Log("Clear", args, D3DERR_INVALIDCALL, "z outside 0 to 1");
    // A null array clears the viewport; an empty one clears nothing.
    std::vector<RECT> areas;
    if (!rects)
        areas.push_back(ViewportRect());
    for (DWORD i = 0; i < count && rects; ++i) {
        RECT clipped;
        // With a viewport of 640 x 480 at the origin, the rectangle {600, 400, 700, 500} becomes
        // {600, 400, 640, 480}. One wholly outside the viewport adds no area and is no error.
        if (Intersect(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, ViewportRect(), clipped))
            areas.push_back(clipped);
    }
    // A surface for which KeepsCpuCopy answers false gets no pixels here, though the call is still
    // logged as a success.
    const bool target = (flags & D3DCLEAR_TARGET) && KeepsCpuCopy(*renderTarget_);
    const bool depth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && KeepsCpuCopy(*depthStencil_);
    for (const RECT& area : areas) {
        RECT in;
        if (target && Intersect(area, WholeRect(renderTarget_->Pixels()), in))
            FillRect(*renderTarget_, in, true, colour, z, stencil);
        if (depth && Intersect(area, WholeRect(depthStencil_->Pixels()), in))
            FillRect(*depthStencil_, in, false, colour, z, stencil);
    }
    return Log("Clear", args, D3D_OK);
}

HRESULT RecordingDevice::GetDirect3D(IDirect3D8** direct3d)
{
    if (!direct3d)
        return Log("GetDirect3D", {}, D3DERR_INVALIDCALL);
    *direct3d = &direct3d_;
    // The caller receives a reference of its own and must release it.
    direct3d_.AddRef();
    return Log("GetDirect3D", {}, D3D_OK);
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return Log("GetDeviceCaps", {}, D3DERR_INVALIDCALL);
    *caps = shared_.Adapter(adapter_)->caps;
    // The caps are copied from the configuration, which may hold another number here, so the
    // device fills in the adapter it was created on.
    caps->AdapterOrdinal = adapter_;
    return Log("GetDeviceCaps", {}, D3D_OK);
}

HRESULT RecordingDevice::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return Log("GetDisplayMode", {}, D3DERR_INVALIDCALL);
    // A window shares the desktop's mode. Full screen, the mode follows the back buffer, but its
    // alpha is dropped: an A8R8G8B8 back buffer reports X8R8G8B8. CheckTexture derives its display
    // format in the same way.
    if (parameters_.Windowed) {
        *mode = shared_.Adapter(adapter_)->desktop;
    } else {
        D3DFORMAT format = parameters_.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                                                           : parameters_.BackBufferFormat;
        *mode = {parameters_.BackBufferWidth, parameters_.BackBufferHeight, parameters_.FullScreen_RefreshRateInHz,
                 format};
    }
    return Log("GetDisplayMode", {}, D3D_OK);
}

// Surfaces and render targets.

HRESULT RecordingDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    std::vector<std::string> args{Dec(index), Dec(type)};
    if (auto scripted = Scripted("GetBackBuffer"))
        return Log("GetBackBuffer", args, *scripted);
    // One surface stands for the whole chain: with a BackBufferCount of 2, indexes 0 and 1 both
    // return it, and 2 is refused.
    if (!surface || index >= parameters_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
        return Log("GetBackBuffer", args, D3DERR_INVALIDCALL);
    *surface = backBuffer_.get();
    (*surface)->AddRef();
    return Log("GetBackBuffer", args, D3D_OK, {}, backBuffer_->Name());
}

HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (auto scripted = Scripted("GetDepthStencilSurface"))
        return Log("GetDepthStencilSurface", {}, *scripted);
    if (!surface)
        return Log("GetDepthStencilSurface", {}, D3DERR_INVALIDCALL);
    *surface = depthStencil_;
    // The caller's pointer has been set to null by now, so the failure leaves nothing stale in it.
    if (!depthStencil_)
        return Log("GetDepthStencilSurface", {}, D3DERR_NOTFOUND);
    depthStencil_->AddRef();
    return Log("GetDepthStencilSurface", {}, D3D_OK, {}, depthStencil_->Name());
}

HRESULT RecordingDevice::GetRenderTarget(IDirect3DSurface8** surface)
{
    if (!surface)
        return Log("GetRenderTarget", {}, D3DERR_INVALIDCALL);
    *surface = renderTarget_;
    // No null test is needed: ResetState binds the back buffer, and SetRenderTarget keeps the
    // current target when given null.
    renderTarget_->AddRef();
    return Log("GetRenderTarget", {}, D3D_OK, {}, renderTarget_->Name());
}

// The two arguments treat null differently: a null target keeps the current one, while a null
// depth buffer takes the current one away.
HRESULT RecordingDevice::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    std::vector<std::string> args{ResourceArg(target), ResourceArg(depthStencil)};
    if (auto scripted = Scripted("SetRenderTarget"))
        return Log("SetRenderTarget", args, *scripted);
    IDirect3DSurface8* colour = target ? target : renderTarget_;
    if (!(colour->Desc().usage & D3DUSAGE_RENDERTARGET))
        return Log("SetRenderTarget", args, D3DERR_INVALIDCALL, "not a render target");
    if (depthStencil) {
        if (!(depthStencil->Desc().usage & D3DUSAGE_DEPTHSTENCIL))
            return Log("SetRenderTarget", args, D3DERR_INVALIDCALL, "not a depth buffer");
        // The depth buffer may be larger than the target but not smaller in either direction. With
        // a 256 x 256 target, 512 x 256 passes and 512 x 128 does not.
        if (depthStencil->Pixels().Width() < colour->Pixels().Width() ||
            depthStencil->Pixels().Height() < colour->Pixels().Height())
            return Log("SetRenderTarget", args, D3DERR_INVALIDCALL, "depth buffer smaller than the target");
    }
    Rebind(renderTarget_, colour);
    Rebind(depthStencil_, depthStencil);
    // The viewport goes back to the whole target with the full depth range, because the old one
    // could reach outside a smaller target.
    state_.viewport = {0, 0, colour->Pixels().Width(), colour->Pixels().Height(), 0.0f, 1.0f};
    return Log("SetRenderTarget", args, D3D_OK);
}

// Copies between surfaces of one format without scaling or conversion. All rectangles are checked
// in a first pass and copied in a second, so a refused call has changed no pixel.
HRESULT RecordingDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                   IDirect3DSurface8* dest, const POINT* destPoints)
{
    std::vector<std::string> args{ResourceArg(source), Dec(count), ResourceArg(dest)};
    for (UINT i = 0; sourceRects && i < count; ++i)
        args.push_back(RectArg(&sourceRects[i]) + "->" + PointArg(destPoints ? &destPoints[i] : nullptr));
    if (auto scripted = Scripted("CopyRects"))
        return Log("CopyRects", args, *scripted);
    if (!source || !dest || source == dest)
        return Log("CopyRects", args, D3DERR_INVALIDCALL, "needs two surfaces");
    D3DFORMAT format = source->Desc().format;
    if (format != dest->Desc().format || IsDepthFormat(format))
        return Log("CopyRects", args, D3DERR_INVALIDCALL, "formats differ or are depth formats");
    PixelStore& from = source->Pixels();
    PixelStore& to = dest->Pixels();
    if (from.Locked() || to.Locked())
        return Log("CopyRects", args, D3DERR_INVALIDCALL, "a surface is locked");
    // Without rectangles, or with a count of 0, the whole source is copied as one rectangle; a
    // destination point, if given, still places it.
    std::vector<RECT> rects = sourceRects && count ? std::vector<RECT>(sourceRects, sourceRects + count)
                                                   : std::vector<RECT>{WholeRect(from)};
    bool blocks = DescribeFormat(format).blockCompressed;
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        POINT at = destPoints ? destPoints[i] : POINT{r.left, r.top};
        RECT target{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)};
        if (!Inside(r, from) || !Inside(target, to))
            return Log("CopyRects", args, D3DERR_INVALIDCALL, "rectangle outside a surface");
        // Joining the coordinates with | tests all four at once: the low two bits are clear only
        // if each is a multiple of 4. A left of 4 with a destination x of 6 gives 6, whose low
        // bits are 2, and is refused.
        if (blocks && ((r.left | r.top | at.x | at.y) & 3))
            return Log("CopyRects", args, D3DERR_INVALIDCALL, "block formats copy whole blocks");
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        POINT at = destPoints ? destPoints[i] : POINT{r.left, r.top};
        UINT width = static_cast<UINT>(r.right - r.left);
        size_t rowBytes = FormatRowBytes(format, width);
        size_t fromX = FormatRowBytes(format, static_cast<UINT>(r.left));
        size_t toX = FormatRowBytes(format, static_cast<UINT>(at.x));
        // Rows are counted in the format's own units, so a block format has one row for each four
        // pixel lines: a DXT rectangle 16 lines high is copied as 4 rows. The horizontal offsets
        // are in bytes for the same reason.
        UINT rows = FormatRows(format, static_cast<UINT>(r.bottom - r.top));
        UINT fromY = FormatRows(format, static_cast<UINT>(r.top));
        UINT toY = FormatRows(format, static_cast<UINT>(at.y));
        // Goes row by row with each surface's own pitch, since widths and padding can differ
        // between the two.
        for (UINT row = 0; row < rows; ++row)
            std::memcpy(to.Bytes().data() + (toY + row) * to.RowPitch() + toX,
                        from.Bytes().data() + (fromY + row) * from.RowPitch() + fromX, rowBytes);
    }
    return Log("CopyRects", args, D3D_OK);
}

// Reads back what was last presented to the device window, from the window's front image and not
// from the back buffer, so drawing that has not been presented is absent.
HRESULT RecordingDevice::GetFrontBuffer(IDirect3DSurface8* dest)
{
    std::vector<std::string> args{ResourceArg(dest)};
    if (auto scripted = Scripted("GetFrontBuffer"))
        return Log("GetFrontBuffer", args, *scripted);
    if (!dest || dest->Desc().format != D3DFMT_A8R8G8B8 || dest->Pixels().Locked())
        return Log("GetFrontBuffer", args, D3DERR_INVALIDCALL, "needs an unlocked A8R8G8B8 surface");
    PixelStore& p = dest->Pixels();
    HWND window = DeviceWindow();
    POINT origin{0, 0};
    UINT width = parameters_.BackBufferWidth, height = parameters_.BackBufferHeight;
    // In a window the surface has to match the whole screen, and the client area lands at its
    // screen position. Full screen, it has to match the back buffer and the image starts at 0, 0.
    if (parameters_.Windowed) {
        origin = ClientOrigin(window);
        width = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
        height = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    }
    if (p.Width() != width || p.Height() != height)
        return Log("GetFrontBuffer", args, D3DERR_INVALIDCALL, "surface is not the size of the screen");
    // Everything outside the window's image stays as this clear leaves it, so no earlier contents
    // show through.
    p.Clear();
    const FrontImage& front = window->front;
    for (int y = 0; y < front.height; ++y) {
        LONG sy = origin.y + y;
        // Parts of the window off the screen are skipped. With an origin x of -10, image columns 0
        // to 9 are dropped and column 10 lands in screen column 0; rows work alike.
        if (sy < 0 || sy >= static_cast<LONG>(height))
            continue;
        for (int x = 0; x < front.width; ++x) {
            LONG sx = origin.x + x;
            if (sx >= 0 && sx < static_cast<LONG>(width))
                PackColour(D3DFMT_A8R8G8B8, front.pixels[static_cast<size_t>(y) * front.width + x],
                           p.Bytes().data() + sy * p.RowPitch() + sx * 4);
        }
    }
    return Log("GetFrontBuffer", args, D3D_OK);
}

// Viewport, transforms and states.

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT8* v)
{
    // A null viewport has no fields to read, so that call is logged without arguments.
    auto args = [&] {
        if (!v)
            return std::vector<std::string>{};
        return std::vector<std::string>{Dec(v->X), Dec(v->Y), Dec(v->Width), Dec(v->Height), Float(v->MinZ),
                                        Float(v->MaxZ)};
    };
    if (auto scripted = Scripted("SetViewport"))
        return Log("SetViewport", args, *scripted);
    if (!v)
        return Log("SetViewport", args, D3DERR_INVALIDCALL);
    const PixelStore& target = renderTarget_->Pixels();
    // The sums are made in 64 bits so that they cannot wrap: X 0xFFFFFFFF with Width 2 would come
    // to 1 in 32 bits and pass.
    if (static_cast<std::uint64_t>(v->X) + v->Width > target.Width() ||
        static_cast<std::uint64_t>(v->Y) + v->Height > target.Height())
        return Log("SetViewport", args, D3DERR_INVALIDCALL, "outside the render target");
    // MinZ may equal MaxZ, which maps all depths to one value, but the range may not be reversed.
    if (v->MinZ < 0.0f || v->MaxZ > 1.0f || v->MinZ > v->MaxZ)
        return Log("SetViewport", args, D3DERR_INVALIDCALL, "depth range outside 0 to 1");
    state_.viewport = *v;
    return Log("SetViewport", args, D3D_OK);
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return Log("GetViewport", {}, D3DERR_INVALIDCALL);
    *viewport = state_.viewport;
    return Log("GetViewport", {}, D3D_OK);
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    auto args = [&] { return std::vector<std::string>{TransformName(state), MatrixArg(matrix)}; };
    if (auto scripted = Scripted("SetTransform"))
        return Log("SetTransform", args, *scripted);
    // The check also guards the store below, which uses the state number directly as an index.
    if (!matrix || !IsTransformState(state))
        return Log("SetTransform", args, D3DERR_INVALIDCALL);
    state_.transforms[state] = *matrix;
    return Log("SetTransform", args, D3D_OK);
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    auto args = [&] { return std::vector<std::string>{TransformName(state)}; };
    if (!matrix || !IsTransformState(state))
        return Log("GetTransform", args, D3DERR_INVALIDCALL);
    *matrix = state_.transforms[state];
    return Log("GetTransform", args, D3D_OK);
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    auto args = [&] { return std::vector<std::string>{RenderStateName(state), Value(value)}; };
    if (auto scripted = Scripted("SetRenderState"))
        return Log("SetRenderState", args, *scripted);
    // Only the state number is checked, as it indexes renderStates. The value is stored as given,
    // even one that means nothing for that state.
    if (!IsRenderState(state))
        return Log("SetRenderState", args, D3DERR_INVALIDCALL, "no such render state");
    state_.renderStates[state] = value;
    return Log("SetRenderState", args, D3D_OK);
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    std::vector<std::string> args{RenderStateName(state)};
    if (!value || !IsRenderState(state))
        return Log("GetRenderState", args, D3DERR_INVALIDCALL);
    *value = state_.renderStates[state];
    return Log("GetRenderState", args, D3D_OK);
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    auto args = [&] { return std::vector<std::string>{Dec(stage), TextureStageStateName(type), Value(value)}; };
    if (auto scripted = Scripted("SetTextureStageState"))
        return Log("SetTextureStageState", args, *scripted);
    // Both numbers are indexes into stageStates, so both must pass before the value is stored.
    if (stage >= kTextureStages || !IsTextureStageState(type))
        return Log("SetTextureStageState", args, D3DERR_INVALIDCALL, "no such stage or state");
    state_.stageStates[stage][type] = value;
    return Log("SetTextureStageState", args, D3D_OK);
}

HRESULT RecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    std::vector<std::string> args{Dec(stage), TextureStageStateName(type)};
    if (!value || stage >= kTextureStages || !IsTextureStageState(type))
        return Log("GetTextureStageState", args, D3DERR_INVALIDCALL);
    *value = state_.stageStates[stage][type];
    return Log("GetTextureStageState", args, D3D_OK);
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    auto args = [&] { return std::vector<std::string>{Dec(stage), ResourceArg(texture)}; };
    if (auto scripted = Scripted("SetTexture"))
        return Log("SetTexture", args, *scripted);
    if (stage >= kTextureStages)
        return Log("SetTexture", args, D3DERR_INVALIDCALL, "no such stage");
    // Only default and managed textures can be bound; system-memory and scratch ones are refused.
    // A null texture skips the test and empties the stage.
    if (texture && texture->Desc().pool != D3DPOOL_DEFAULT && texture->Desc().pool != D3DPOOL_MANAGED)
        return Log("SetTexture", args, D3DERR_INVALIDCALL, "system-memory textures cannot be bound");
    Rebind(textures_[stage], texture);
    return Log("SetTexture", args, D3D_OK);
}

HRESULT RecordingDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    std::vector<std::string> args{Dec(stage)};
    if (!texture || stage >= kTextureStages)
        return Log("GetTexture", args, D3DERR_INVALIDCALL);
    *texture = textures_[stage];
    // An empty stage is a success that returns null. A bound texture comes with a reference the
    // caller must release.
    if (*texture)
        (*texture)->AddRef();
    return Log("GetTexture", args, D3D_OK);
}

// Resource creation.

PixelStore::Rules RecordingDevice::TextureRules(DWORD usage, D3DPOOL pool) const
{
    PixelStore::Rules rules;
    // Render targets and depth textures are not lockable. Others are, except in the default pool,
    // where the dynamic flag is needed: usage 0 is lockable in the managed pool but not in the
    // default pool.
    rules.lockable = !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) &&
        (pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC));
    rules.discardAllowed = (usage & D3DUSAGE_DYNAMIC) != 0;
    rules.rowPadding = shared_.config.rowPadding;
    return rules;
}

// The checks shared by the three kinds of texture: pool, usage, then format. note is written only
// when the answer is a failure.
HRESULT RecordingDevice::CheckTexture(DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DRESOURCETYPE type,
                                      std::string& note) const
{
    if (pool > D3DPOOL_SCRATCH) {
        note = "no such pool";
        return D3DERR_INVALIDCALL;
    }
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) && pool != D3DPOOL_DEFAULT) {
        note = "render targets and dynamic textures live in the default pool";
        return D3DERR_INVALIDCALL;
    }
    // Format support depends on the display mode the device runs in: the desktop's for a window,
    // otherwise the back buffer's with its alpha taken off.
    D3DFORMAT display = parameters_.Windowed ? shared_.Adapter(adapter_)->desktop.Format
        : parameters_.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                                          : parameters_.BackBufferFormat;
    // Asks the Direct3D object, so the adapter's configured format lists decide, and a test can
    // make a creation fail by editing them.
    if (direct3d_.DeviceFormatResult(adapter_, D3DDEVTYPE_HAL, display, usage, type, format) != D3D_OK) {
        note = "format not supported";
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture8** texture)
{
    std::vector<std::string> args{Dec(width), Dec(height), Dec(levels), Hex(usage), FormatName(format),
                                  PoolName(pool)};
    // Cleared before anything can fail, so the caller holds null after any refusal, a scripted one
    // included.
    if (texture)
        *texture = nullptr;
    if (auto scripted = Scripted("CreateTexture"))
        return Log("CreateTexture", args, *scripted);
    const D3DCAPS8& caps = shared_.Adapter(adapter_)->caps;
    if (!texture || width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return Log("CreateTexture", args, D3DERR_INVALIDCALL, "bad size");
    // Applies only when the adapter's caps carry the bit; the size test has already excluded 0.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!std::has_single_bit(width) || !std::has_single_bit(height)))
        return Log("CreateTexture", args, D3DERR_INVALIDCALL, "sizes must be powers of two");
    // A levels value of 0 asks for the full chain, down to 1 x 1. A 256 x 64 texture has 9 levels,
    // for the widths 256, 128, 64 and so on to 1, so 10 is refused.
    UINT full = FullMipLevelCount(width, height);
    if (levels > full)
        return Log("CreateTexture", args, D3DERR_INVALIDCALL, "more levels than the chain has");
    std::string note;
    if (HRESULT hr = CheckTexture(usage, format, pool, D3DRTYPE_TEXTURE, note); hr != D3D_OK)
        return Log("CreateTexture", args, hr, note);
    std::string name = NewName("texture");
    *texture = Register(new IDirect3DTexture8(*this, {D3DRTYPE_TEXTURE, format, usage, pool, name}, width, height,
                                              levels ? levels : full, TextureRules(usage, pool)));
    return Log("CreateTexture", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture8** texture)
{
    std::vector<std::string> args{Dec(width), Dec(height), Dec(depth), Dec(levels), Hex(usage), FormatName(format),
                                  PoolName(pool)};
    if (texture)
        *texture = nullptr;
    if (auto scripted = Scripted("CreateVolumeTexture"))
        return Log("CreateVolumeTexture", args, *scripted);
    const D3DCAPS8& caps = shared_.Adapter(adapter_)->caps;
    // One limit holds for all three sides. With an extent of 256, a volume of 256 x 256 x 256
    // passes and one of 512 x 16 x 16 does not.
    UINT extent = caps.MaxVolumeExtent;
    if (!texture || width == 0 || height == 0 || depth == 0 || width > extent || height > extent || depth > extent)
        return Log("CreateVolumeTexture", args, D3DERR_INVALIDCALL, "bad size");
    UINT full = FullMipLevelCount(width, height, depth);
    if (levels > full)
        return Log("CreateVolumeTexture", args, D3DERR_INVALIDCALL, "more levels than the chain has");
    // Refused before CheckTexture is asked, so the note names the real reason and not a missing
    // format.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return Log("CreateVolumeTexture", args, D3DERR_INVALIDCALL, "volumes cannot be render targets");
    std::string note;
    if (HRESULT hr = CheckTexture(usage, format, pool, D3DRTYPE_VOLUMETEXTURE, note); hr != D3D_OK)
        return Log("CreateVolumeTexture", args, hr, note);
    std::string name = NewName("volume");
    *texture = Register(new IDirect3DVolumeTexture8(*this, {D3DRTYPE_VOLUMETEXTURE, format, usage, pool, name},
                                                    width, height, depth, levels ? levels : full,
                                                    TextureRules(usage, pool)));
    return Log("CreateVolumeTexture", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DCubeTexture8** texture)
{
    std::vector<std::string> args{Dec(edge), Dec(levels), Hex(usage), FormatName(format), PoolName(pool)};
    if (texture)
        *texture = nullptr;
    if (auto scripted = Scripted("CreateCubeTexture"))
        return Log("CreateCubeTexture", args, *scripted);
    const D3DCAPS8& caps = shared_.Adapter(adapter_)->caps;
    // Faces are square, so the width limit alone decides the edge.
    if (!texture || edge == 0 || edge > caps.MaxTextureWidth)
        return Log("CreateCubeTexture", args, D3DERR_INVALIDCALL, "bad size");
    UINT full = FullMipLevelCount(edge, edge);
    if (levels > full)
        return Log("CreateCubeTexture", args, D3DERR_INVALIDCALL, "more levels than the chain has");
    std::string note;
    if (HRESULT hr = CheckTexture(usage, format, pool, D3DRTYPE_CUBETEXTURE, note); hr != D3D_OK)
        return Log("CreateCubeTexture", args, hr, note);
    std::string name = NewName("cube");
    *texture = Register(new IDirect3DCubeTexture8(*this, {D3DRTYPE_CUBETEXTURE, format, usage, pool, name}, edge,
                                                  levels ? levels : full, TextureRules(usage, pool)));
    return Log("CreateCubeTexture", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** buffer)
{
    std::vector<std::string> args{Dec(length), Hex(usage), Hex(fvf), PoolName(pool)};
    if (buffer)
        *buffer = nullptr;
    if (auto scripted = Scripted("CreateVertexBuffer"))
        return Log("CreateVertexBuffer", args, *scripted);
    // Buffers may live in the default, managed or system-memory pool; the scratch pool, which
    // textures accept, lies above that bound.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM)
        return Log("CreateVertexBuffer", args, D3DERR_INVALIDCALL);
    // An fvf of 0 means the layout is not stated, so there is no vertex size to check against. For
    // position and diffuse colour, 12 + 4 = 16 bytes, a length of 12 is refused.
    if (fvf && length < FvfVertexSize(fvf))
        return Log("CreateVertexBuffer", args, D3DERR_INVALIDCALL, "smaller than one vertex");
    std::string name = NewName("vb");
    *buffer = Register(new IDirect3DVertexBuffer8(*this, {D3DRTYPE_VERTEXBUFFER, D3DFMT_VERTEXDATA, usage, pool, name},
                                                  length, fvf));
    return Log("CreateVertexBuffer", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer8** buffer)
{
    std::vector<std::string> args{Dec(length), Hex(usage), FormatName(format), PoolName(pool)};
    if (buffer)
        *buffer = nullptr;
    if (auto scripted = Scripted("CreateIndexBuffer"))
        return Log("CreateIndexBuffer", args, *scripted);
    // The format fixes the index size for the buffer's life, and DrawIndexedPrimitive steps by it.
    // The length is in bytes: 600 bytes hold 300 indices of 16 bits.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return Log("CreateIndexBuffer", args, D3DERR_INVALIDCALL);
    std::string name = NewName("ib");
    *buffer = Register(new IDirect3DIndexBuffer8(*this, {D3DRTYPE_INDEXBUFFER, format, usage, pool, name}, length));
    return Log("CreateIndexBuffer", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                   D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface)
{
    std::vector<std::string> args{Dec(width), Dec(height), FormatName(format), Dec(multiSample)};
    if (surface)
        *surface = nullptr;
    if (auto scripted = Scripted("CreateDepthStencilSurface"))
        return Log("CreateDepthStencilSurface", args, *scripted);
    const RecordingAdapter& a = *shared_.Adapter(adapter_);
    if (!surface || width == 0 || height == 0)
        return Log("CreateDepthStencilSurface", args, D3DERR_INVALIDCALL, "bad size");
    // Both lists come from the adapter's configuration. The sample type is only checked and
    // logged; the surface is made without it.
    if (std::find(a.depthFormats.begin(), a.depthFormats.end(), format) == a.depthFormats.end() ||
        std::find(a.multiSampleTypes.begin(), a.multiSampleTypes.end(), multiSample) == a.multiSampleTypes.end())
        return Log("CreateDepthStencilSurface", args, D3DERR_INVALIDCALL, "format not supported");
    PixelStore::Rules rules;
    rules.lockable = format == D3DFMT_D16_LOCKABLE;
    rules.rowPadding = shared_.config.rowPadding;
    std::string name = NewName("depth");
    *surface = Register(new IDirect3DSurface8(
        *this, {D3DRTYPE_SURFACE, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, name}, ResourceLife::FreeStanding,
        nullptr, width, height, rules));
    return Log("CreateDepthStencilSurface", args, D3D_OK, {}, name);
}

HRESULT RecordingDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface)
{
    std::vector<std::string> args{Dec(width), Dec(height), FormatName(format)};
    if (surface)
        *surface = nullptr;
    if (auto scripted = Scripted("CreateImageSurface"))
        return Log("CreateImageSurface", args, *scripted);
    // Depth formats and formats the format table does not know are refused.
    if (!surface || width == 0 || height == 0 || IsDepthFormat(format) || !DescribeFormat(format).known)
        return Log("CreateImageSurface", args, D3DERR_INVALIDCALL);
    PixelStore::Rules rules;
    rules.rowPadding = shared_.config.rowPadding;
    // Created in system memory with no usage flags, so it can neither be a render target nor hold
    // up a Reset.
    std::string name = NewName("image");
    *surface = Register(new IDirect3DSurface8(*this, {D3DRTYPE_SURFACE, format, 0, D3DPOOL_SYSTEMMEM, name},
                                              ResourceLife::FreeStanding, nullptr, width, height, rules));
    return Log("CreateImageSurface", args, D3D_OK, {}, name);
}

// Geometry and drawing.

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    auto args = [&] { return std::vector<std::string>{Dec(stream), ResourceArg(buffer), Dec(stride)}; };
    if (auto scripted = Scripted("SetStreamSource"))
        return Log("SetStreamSource", args, *scripted);
    if (stream >= streams_.size())
        return Log("SetStreamSource", args, D3DERR_INVALIDCALL, "no such stream");
    // The limit is read from the caps at each call, so a test can lower it on a living device. A
    // stride of 0 passes here; CheckDraw refuses it when something is drawn.
    if (stride > shared_.Adapter(adapter_)->caps.MaxStreamStride)
        return Log("SetStreamSource", args, D3DERR_INVALIDCALL, "stride above the caps");
    Rebind(streams_[stream].buffer, buffer);
    streams_[stream].stride = stride;
    return Log("SetStreamSource", args, D3D_OK);
}

HRESULT RecordingDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride)
{
    std::vector<std::string> args{Dec(stream)};
    if (!buffer || !stride || stream >= streams_.size())
        return Log("GetStreamSource", args, D3DERR_INVALIDCALL);
    *buffer = streams_[stream].buffer;
    *stride = streams_[stream].stride;
    // The reference is added for the caller. An empty stream is a success with a null buffer.
    if (*buffer)
        (*buffer)->AddRef();
    return Log("GetStreamSource", args, D3D_OK);
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    auto args = [&] { return std::vector<std::string>{ResourceArg(buffer), Dec(baseVertexIndex)}; };
    if (auto scripted = Scripted("SetIndices"))
        return Log("SetIndices", args, *scripted);
    Rebind(indices_, buffer);
    // Kept apart from the buffer: it moves the vertices that indices refer to, not the place where
    // reading of the indices starts.
    baseVertex_ = baseVertexIndex;
    return Log("SetIndices", args, D3D_OK);
}

HRESULT RecordingDevice::SetVertexShader(DWORD handle)
{
    auto args = [&] { return std::vector<std::string>{Hex(handle)}; };
    if (auto scripted = Scripted("SetVertexShader"))
        return Log("SetVertexShader", args, *scripted);
    // Bit 0 tells the two kinds of handle apart: CreateShader hands out odd numbers, while an FVF
    // code such as 0x142 (position, diffuse, one texture set) is even. Handle 0 takes the FVF path
    // and is refused, having no position.
    bool created = (handle & 1) != 0;
    if (created ? !vertexShaders_.count(handle) : (handle & D3DFVF_POSITION_MASK) == 0)
        return Log("SetVertexShader", args, D3DERR_INVALIDCALL, created ? "no such shader" : "FVF without position");
    state_.vertexShader = handle;
    return Log("SetVertexShader", args, D3D_OK);
}

HRESULT RecordingDevice::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return Log("GetVertexShader", {}, D3DERR_INVALIDCALL);
    *handle = state_.vertexShader;
    return Log("GetVertexShader", {}, D3D_OK);
}

// The checks both draw calls share. Only stream 0 is looked at, and note is filled only on
// refusal. The first failing check names the reason.
HRESULT RecordingDevice::CheckDraw(UINT firstVertex, UINT vertexCount, std::string& note) const
{
    auto refuse = [&](std::string why) {
        note = std::move(why);
        return D3DERR_INVALIDCALL;
    };
    if (!inScene_)
        return refuse("outside a scene");
    // The handle returns to 0 when the bound shader is deleted, so a draw after that ends here.
    if (state_.vertexShader == 0)
        return refuse("no vertex shader");
    const Stream& s = streams_[0];
    if (!s.buffer)
        return refuse("no stream 0");
    if (s.buffer->Store().LockCount() > 0)
        return refuse("stream 0 is locked");
    if (s.stride == 0)
        return refuse("stream 0 has stride 0");
    // With a stride of 16 and a buffer of 1600 bytes, first vertex 90 and 20 vertices need 110 *
    // 16 = 1760 bytes and are refused. The sum is made in 64 bits so that large values cannot wrap
    // into range.
    if ((static_cast<std::uint64_t>(firstVertex) + vertexCount) * s.stride > s.buffer->Store().Length())
        return refuse("vertices outside the buffer");
    // Looks at each stage with a texture, whether or not the stage states would use it.
    for (DWORD stage = 0; stage < kTextureStages; ++stage)
        if (textures_[stage] && AnyLevelLocked(textures_[stage]))
            return refuse("texture of stage " + std::to_string(stage) + " is locked");
    return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    auto args = [&] {
        return std::vector<std::string>{PrimitiveTypeName(type), Dec(startVertex), Dec(primitiveCount)};
    };
    if (auto scripted = Scripted("DrawPrimitive"))
        return Log("DrawPrimitive", args, *scripted);
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return Log("DrawPrimitive", args, D3DERR_INVALIDCALL, "no such primitive type");
    std::string note;
    // The number depends on the primitive type: 10 triangles take 30 vertices as a list but 12 as
    // a strip.
    const UINT vertexCount = PrimitiveVertexCount(type, primitiveCount);
    HRESULT hr = CheckDraw(startVertex, vertexCount, note);
    Log("DrawPrimitive", args, hr, note);
    // The record is already in the log when the observer runs, so an observer that reads the log
    // finds this draw as the last entry. Refused draws do not reach it.
    if (hr == D3D_OK && shared_.drawObserver)
        shared_.drawObserver(*this, startVertex, vertexCount);
    return hr;
}

// Goes further than DrawPrimitive: after the shared checks it reads each index the draw would use
// and compares it with the vertex range the caller stated.
HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                              UINT startIndex, UINT primitiveCount)
{
    auto args = [&] {
        return std::vector<std::string>{PrimitiveTypeName(type), Dec(minIndex), Dec(vertexCount), Dec(startIndex),
                                        Dec(primitiveCount)};
    };
    if (auto scripted = Scripted("DrawIndexedPrimitive"))
        return Log("DrawIndexedPrimitive", args, *scripted);
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return Log("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL, "no such primitive type");
    std::string note;
    // The base vertex moves the range in the vertex buffer: base 100, minIndex 0 and 4 vertices
    // check vertices 100 to 103.
    if (HRESULT hr = CheckDraw(baseVertex_ + minIndex, vertexCount, note); hr != D3D_OK)
        return Log("DrawIndexedPrimitive", args, hr, note);
    if (!indices_)
        return Log("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL, "no indices");
    const BufferStore& store = indices_->Store();
    if (store.LockCount() > 0)
        return Log("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL, "indices are locked");
    UINT size = indices_->IndexSize();
    UINT count = PrimitiveVertexCount(type, primitiveCount);
    // Start and count are in indices, the length in bytes. For 16-bit indices, start 290 and count
    // 12 need 302 * 2 = 604 bytes, too many for a buffer of 600.
    if ((static_cast<std::uint64_t>(startIndex) + count) * size > store.Length())
        return Log("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL, "indices outside the buffer");
    for (UINT i = 0; i < count; ++i) {
        const std::byte* at = store.Bytes().data() + static_cast<size_t>(startIndex + i) * size;
        DWORD index = 0;
        // Copies 2 or 4 bytes into a zeroed DWORD. On a little-endian machine a 16-bit index fills
        // the low half, so both sizes compare alike.
        std::memcpy(&index, at, size);
        // The base vertex plays no part in this test, as indices are relative to it. With minIndex
        // 10 and 4 vertices, 10 to 13 pass and 14 is refused.
        if (index < minIndex || index >= static_cast<std::uint64_t>(minIndex) + vertexCount)
            return Log("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL,
                       "index " + std::to_string(index) + " outside the vertex range");
    }
    Log("DrawIndexedPrimitive", args, D3D_OK);
    // Logged first, observed second, in the same order as DrawPrimitive. The observer gets no
    // range and has to take what it needs from the device or the log.
    if (shared_.indexedDrawObserver)
        shared_.indexedDrawObserver(*this);
    return D3D_OK;
}

// Shaders.

HRESULT RecordingDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                            DWORD usage)
{
    // Only the first token of the function is read and logged. A null function is allowed, since a
    // declaration alone can serve the fixed pipeline; a null declaration or handle is refused in
    // CreateShader.
    std::vector<std::string> args{declaration ? "declaration" : "null", function ? Hex(function[0]) : "null",
                                  Hex(usage)};
    return CreateShader("CreateVertexShader", std::move(args), declaration && handle, vertexShaders_, handle);
}

HRESULT RecordingDevice::DeleteVertexShader(DWORD handle)
{
    // The bound handle is passed by reference so that DeleteShader can clear it.
    return DeleteShader("DeleteVertexShader", handle, vertexShaders_, state_.vertexShader);
}

HRESULT RecordingDevice::CreatePixelShader(const DWORD* function, DWORD* handle)
{
    std::vector<std::string> args{function ? Hex(function[0]) : "null"};
    // Here the function is required, as a pixel shader has no declaration that could stand without
    // it.
    return CreateShader("CreatePixelShader", std::move(args), function && handle, pixelShaders_, handle);
}

HRESULT RecordingDevice::SetPixelShader(DWORD handle)
{
    std::vector<std::string> args{Hex(handle)};
    // Handle 0 is accepted and returns to the fixed texture stages. Others must be in the set of
    // living pixel shaders, so a vertex shader's handle is refused.
    if (handle && !pixelShaders_.count(handle))
        return Log("SetPixelShader", args, D3DERR_INVALIDCALL);
    state_.pixelShader = handle;
    return Log("SetPixelShader", args, D3D_OK);
}

HRESULT RecordingDevice::DeletePixelShader(DWORD handle)
{
    return DeleteShader("DeletePixelShader", handle, pixelShaders_, state_.pixelShader);
}

// Makes handles for both kinds of shader. The counter is shifted left and bit 0 is set, so 3
// becomes 7: a handle is odd, which marks it as no FVF code, and is not 0. Both kinds draw on the
// same counter, so a handle belongs to one kind only. The shader code itself is not kept.
HRESULT RecordingDevice::CreateShader(const char* call, std::vector<std::string> args, bool given,
                                      std::set<DWORD>& shaders, DWORD* handle)
{
    if (auto scripted = Scripted(call))
        return Log(call, std::move(args), *scripted);
    if (!given)
        return Log(call, std::move(args), D3DERR_INVALIDCALL);
    *handle = (nextShader_++ << 1) | 1;
    shaders.insert(*handle);
    return Log(call, std::move(args), D3D_OK, {}, Hex(*handle));
}

// Removes the handle from the set of its kind. An unknown handle, or one deleted before, erases
// nothing and is refused.
HRESULT RecordingDevice::DeleteShader(const char* call, DWORD handle, std::set<DWORD>& shaders, DWORD& bound)
{
    std::vector<std::string> args{Hex(handle)};
    if (!shaders.erase(handle))
        return Log(call, std::move(args), D3DERR_INVALIDCALL);
    // A bound shader does not outlive its deletion, unlike a bound texture, which has a binding
    // count. bound refers to the device state, so the next draw or getter sees 0.
    if (bound == handle)
        bound = 0;
    return Log(call, std::move(args), D3D_OK);
}
