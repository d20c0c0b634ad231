/*
 * Answers adapter, mode, format and device-creation queries from the adapters held in the shared
 * configuration, without asking any real display hardware. Calls that return an HRESULT mostly
 * follow one path: format the arguments, return a scripted result if there is one, check the
 * arguments, write the output, and log the result on the way out. The format rules sit in const
 * helpers that neither log nor look at scripted results, so CreateDevice can reuse the rules
 * behind the Check calls without adding log entries. CreateDevice runs PresentParametersResult,
 * which builds on DeviceTypeResult and DepthMatchResult, before it constructs a device.
 */
#include "platform/d3d8/recording/RecordingDirect3D8.h"

#include "platform/d3d8/CallFormat.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/recording/RecordingDevice.h"
#include "platform/win32/Window.h"

#include <algorithm>

namespace {
// An empty list contains nothing, so an adapter configured without depth formats, for example,
// supports none of them.
template <class T>
bool Contains(const std::vector<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Formats with alpha are left out: A8R8G8B8 can be a back buffer over an X8R8G8B8 display but is
// not itself a display format.
bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// Back-buffer formats a display format can present: itself, or the same with alpha.
bool BackBufferMatches(D3DFORMAT display, D3DFORMAT backBuffer)
{
    return backBuffer == display || (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
        (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

// Drops the unrelated behaviour flags, so that comparing the rest with each single flag tells
// whether exactly one was given.
DWORD VertexProcessing(DWORD flags)
{
    return flags &
        (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
         D3DCREATE_MIXED_VERTEXPROCESSING);
}
}

// Hands the result back unchanged so that a caller can log and return in one statement.
HRESULT RecordingDirect3D8::Log(const char* call, std::vector<std::string> args, HRESULT result, std::string note)
{
    shared_->log.Add({call, std::move(args), result, {}, std::move(note)});
    return result;
}

UINT RecordingDirect3D8::GetAdapterCount()
{
    // This call returns a count, not an HRESULT, so it takes no scripted result and is logged as
    // D3D_OK.
    UINT count = static_cast<UINT>(shared_->config.adapters.size());
    Log("GetAdapterCount", {}, D3D_OK);
    return count;
}

HRESULT RecordingDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier)
{
    std::vector<std::string> args{Dec(adapter), Hex(flags)};
    // The scripted result comes before the argument checks, so it replaces the answer even for a
    // bad adapter, and the identifier is left unwritten whatever the code is. The other scripted
    // calls work the same way.
    if (auto scripted = shared_->TakeScripted("GetAdapterIdentifier"))
        return Log("GetAdapterIdentifier", args, *scripted);
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !identifier)
        return Log("GetAdapterIdentifier", args, D3DERR_INVALIDCALL);
    *identifier = a->identifier;
    return Log("GetAdapterIdentifier", args, D3D_OK);
}

UINT RecordingDirect3D8::GetAdapterModeCount(UINT adapter)
{
    const RecordingAdapter* a = shared_->Adapter(adapter);
    // An unknown adapter is logged as D3D_OK too; the caller sees it only as a count of 0.
    Log("GetAdapterModeCount", {Dec(adapter)}, D3D_OK);
    return a ? static_cast<UINT>(a->modes.size()) : 0;
}

HRESULT RecordingDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode)
{
    std::vector<std::string> args{Dec(adapter), Dec(mode)};
    if (auto scripted = shared_->TakeScripted("EnumAdapterModes"))
        return Log("EnumAdapterModes", args, *scripted);
    const RecordingAdapter* a = shared_->Adapter(adapter);
    // Modes count from 0, so with 3 modes index 2 is the last one answered and 3 is refused.
    if (!a || !displayMode || mode >= a->modes.size())
        return Log("EnumAdapterModes", args, D3DERR_INVALIDCALL);
    *displayMode = a->modes[mode];
    return Log("EnumAdapterModes", args, D3D_OK);
}

HRESULT RecordingDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    std::vector<std::string> args{Dec(adapter)};
    if (auto scripted = shared_->TakeScripted("GetAdapterDisplayMode"))
        return Log("GetAdapterDisplayMode", args, *scripted);
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !displayMode)
        return Log("GetAdapterDisplayMode", args, D3DERR_INVALIDCALL);
    *displayMode = a->desktop;
    return Log("GetAdapterDisplayMode", args, D3D_OK);
}

// Adding 1 keeps adapter 0 apart from the null returned for an unknown adapter: adapter 0 gives 1,
// adapter 1 gives 2.
HMONITOR RecordingDirect3D8::GetAdapterMonitor(UINT adapter)
{
    Log("GetAdapterMonitor", {Dec(adapter)}, D3D_OK);
    // A distinct non-null token per adapter; nothing dereferences it.
    return shared_->Adapter(adapter) ? reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(adapter + 1)) : nullptr;
}

HRESULT RecordingDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    std::vector<std::string> args{Dec(adapter), Dec(type)};
    if (auto scripted = shared_->TakeScripted("GetDeviceCaps"))
        return Log("GetDeviceCaps", args, *scripted);
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !caps)
        return Log("GetDeviceCaps", args, D3DERR_INVALIDCALL);
    // Only the HAL type is offered. Bad arguments were refused above, so they give
    // D3DERR_INVALIDCALL even when the type is unsupported as well.
    if (type != D3DDEVTYPE_HAL || !a->hasHal)
        return Log("GetDeviceCaps", args, D3DERR_NOTAVAILABLE);
    *caps = a->caps;
    // The ordinal is set from the argument, so it is right whatever the configured caps hold
    // there.
    caps->AdapterOrdinal = adapter;
    return Log("GetDeviceCaps", args, D3D_OK);
}

// Shared by CheckDeviceType and PresentParametersResult. A missing adapter is an invalid call;
// every other refusal is D3DERR_NOTAVAILABLE.
HRESULT RecordingDirect3D8::DeviceTypeResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                             D3DFORMAT backBufferFormat, BOOL windowed) const
{
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !a->hasHal)
        return D3DERR_NOTAVAILABLE;
    // Two separate conditions on the back buffer: it must pair with the display format, and the
    // adapter must list it as a render target.
    if (!IsDisplayFormat(displayFormat) || !BackBufferMatches(displayFormat, backBufferFormat) ||
        !Contains(a->renderTargetFormats, backBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // A window shares the desktop's format, so on an X8R8G8B8 desktop a windowed R5G6B5 display is
    // refused even if some full-screen mode uses it.
    if (windowed)
        return displayFormat == a->desktop.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Full screen needs just one mode in this format; size and refresh rate are matched in
    // PresentParametersResult.
    bool listed = std::any_of(a->modes.begin(), a->modes.end(),
                              [&](const D3DDISPLAYMODE& m) { return m.Format == displayFormat; });
    return listed ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                            D3DFORMAT backBufferFormat, BOOL windowed)
{
    std::vector<std::string> args{Dec(adapter), Dec(type), FormatName(displayFormat), FormatName(backBufferFormat),
                                  Bool(windowed)};
    if (auto scripted = shared_->TakeScripted("CheckDeviceType"))
        return Log("CheckDeviceType", args, *scripted);
    return Log("CheckDeviceType", args, DeviceTypeResult(adapter, type, displayFormat, backBufferFormat, windowed));
}

HRESULT RecordingDirect3D8::DeviceFormatResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                               D3DRESOURCETYPE resourceType, D3DFORMAT format) const
{
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !IsDisplayFormat(adapterFormat))
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !a->hasHal)
        return D3DERR_NOTAVAILABLE;
    // Depth usage is settled by the depth list alone, so the resource type and texture caps are
    // not consulted.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return Contains(a->depthFormats, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Passing this test is not yet success: a render-target cube or volume texture must still get
    // through the caps tests below.
    if ((usage & D3DUSAGE_RENDERTARGET) && !Contains(a->renderTargetFormats, format))
        return D3DERR_NOTAVAILABLE;
    if (resourceType == D3DRTYPE_CUBETEXTURE && !(a->caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP))
        return D3DERR_NOTAVAILABLE;
    if ((resourceType == D3DRTYPE_VOLUMETEXTURE || resourceType == D3DRTYPE_VOLUME) &&
        !(a->caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP))
        return D3DERR_NOTAVAILABLE;
    // Buffers are accepted before the texture lists are searched, since their formats would not be
    // found there.
    if (resourceType == D3DRTYPE_VERTEXBUFFER || resourceType == D3DRTYPE_INDEXBUFFER)
        return D3D_OK;
    // A render-target format counts as usable for textures even when the texture list omits it.
    bool supported = Contains(a->textureFormats, format) || Contains(a->renderTargetFormats, format);
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    std::vector<std::string> args{Dec(adapter), Dec(type), FormatName(adapterFormat), Hex(usage),
                                  Dec(resourceType), FormatName(checkFormat)};
    if (auto scripted = shared_->TakeScripted("CheckDeviceFormat"))
        return Log("CheckDeviceFormat", args, *scripted);
    return Log("CheckDeviceFormat", args,
               DeviceFormatResult(adapter, type, adapterFormat, usage, resourceType, checkFormat));
}

// Each format is looked up in its own list; being in both is enough, and the pair is not compared
// with each other.
HRESULT RecordingDirect3D8::DepthMatchResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) const
{
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !IsDisplayFormat(adapterFormat))
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !a->hasHal)
        return D3DERR_NOTAVAILABLE;
    bool ok = Contains(a->renderTargetFormats, renderTargetFormat) && Contains(a->depthFormats, depthFormat);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    std::vector<std::string> args{Dec(adapter), Dec(type), FormatName(adapterFormat), FormatName(renderTargetFormat),
                                  FormatName(depthStencilFormat)};
    if (auto scripted = shared_->TakeScripted("CheckDepthStencilMatch"))
        return Log("CheckDepthStencilMatch", args, *scripted);
    return Log("CheckDepthStencilMatch", args,
               DepthMatchResult(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat));
}

// Fills defaults into `p` while checking, so a refusal can leave it partly changed: a width taken
// from the window stays if the depth format then fails. Pass a copy when the original must
// survive. `note` is written only on refusal.
HRESULT RecordingDirect3D8::PresentParametersResult(UINT adapter, HWND focusWindow, D3DPRESENT_PARAMETERS& p,
                                                    std::string& note) const
{
    const RecordingAdapter* a = shared_->Adapter(adapter);
    // Every refusal becomes D3DERR_INVALIDCALL, even where the helper below answered
    // D3DERR_NOTAVAILABLE; the note keeps the reason.
    auto refuse = [&](const char* why) {
        note = why;
        return D3DERR_INVALIDCALL;
    };
    HWND window = p.hDeviceWindow ? p.hDeviceWindow : focusWindow;
    if (!a)
        return refuse("no such adapter");
    // Must come before the windowed branch, which reads the window's client size.
    if (!window)
        return refuse("no device window");
    if (p.BackBufferCount > 3)
        return refuse("more than 3 back buffers");
    // D3DMULTISAMPLE_NONE is looked up like any other type, so an adapter has to list it for plain
    // devices to be created.
    if (!Contains(a->multiSampleTypes, p.MultiSampleType))
        return refuse("multisample type not supported");
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE && p.SwapEffect != D3DSWAPEFFECT_DISCARD)
        return refuse("multisampling needs D3DSWAPEFFECT_DISCARD");
    // The range test relies on the swap effects being consecutive values starting at 1, so a
    // zero-filled structure is refused here.
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return refuse("unknown swap effect");
    D3DFORMAT display = a->desktop.Format;
    if (p.Windowed) {
        if (p.FullScreen_RefreshRateInHz != 0 || p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return refuse("windowed devices take refresh rate and interval 0");
        // Each dimension defaults on its own: with a 640x480 client area, a request for 0x300
        // becomes 640x300.
        if (p.BackBufferWidth == 0)
            p.BackBufferWidth = static_cast<UINT>(window->client.cx);
        if (p.BackBufferHeight == 0)
            p.BackBufferHeight = static_cast<UINT>(window->client.cy);
    } else {
        // The first mode that fits wins. A refresh rate of 0 accepts any rate, and an A8R8G8B8
        // back buffer fits an X8R8G8B8 mode.
        auto mode = std::find_if(a->modes.begin(), a->modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
                BackBufferMatches(m.Format, p.BackBufferFormat) &&
                (p.FullScreen_RefreshRateInHz == 0 || m.RefreshRate == p.FullScreen_RefreshRateInHz);
        });
        if (mode == a->modes.end())
            return refuse("no such display mode");
        // The parameters name only the back-buffer format, so the display format for the checks
        // below comes from the matched mode.
        display = mode->Format;
    }
    // Checked after the defaults, because a window with an empty client area yields 0 as well.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        return refuse("empty back buffer");
    // This is where a windowed format mismatch shows up: an X8R8G8B8 back buffer on an R5G6B5
    // desktop fails to pair and is refused.
    if (DeviceTypeResult(adapter, D3DDEVTYPE_HAL, display, p.BackBufferFormat, p.Windowed) != D3D_OK)
        return refuse("back-buffer format not available");
    if (p.EnableAutoDepthStencil &&
        DepthMatchResult(adapter, D3DDEVTYPE_HAL, display, p.BackBufferFormat, p.AutoDepthStencilFormat) != D3D_OK)
        return refuse("depth format not available");
    // A count of 0 means one back buffer, and the caller gets the real number back.
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    return D3D_OK;
}

HRESULT RecordingDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    std::vector<std::string> args{Dec(adapter), Dec(type), WindowArg(focusWindow), Hex(behaviorFlags)};
    // Cleared before anything can fail, so each failing path, scripted ones included, leaves a
    // null device.
    if (device)
        *device = nullptr;
    if (auto scripted = shared_->TakeScripted("CreateDevice"))
        return Log("CreateDevice", args, *scripted);
    const RecordingAdapter* a = shared_->Adapter(adapter);
    if (!a || !parameters || !device)
        return Log("CreateDevice", args, D3DERR_INVALIDCALL);
    if (type != D3DDEVTYPE_HAL || !a->hasHal)
        return Log("CreateDevice", args, D3DERR_NOTAVAILABLE);
    DWORD processing = VertexProcessing(behaviorFlags);
    // With none of the flags the masked value is 0, and with two it is their combination; neither
    // equals a single flag, so both are refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return Log("CreateDevice", args, D3DERR_INVALIDCALL, "exactly one vertex-processing flag");
    // Mixed processing needs the hardware capability as much as pure hardware processing does.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(a->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return Log("CreateDevice", args, D3DERR_INVALIDCALL, "no hardware vertex processing");
    // Works on a copy so that a refusal leaves the caller's structure untouched; on success the
    // filled-in size and count are copied back.
    D3DPRESENT_PARAMETERS checked = *parameters;
    std::string note;
    if (HRESULT hr = PresentParametersResult(adapter, focusWindow, checked, note); hr != D3D_OK)
        return Log("CreateDevice", args, hr, note);
    *parameters = checked;
    *device = NewDevice(adapter, focusWindow, behaviorFlags, checked);
    // Logged after construction, so anything recorded while the device is being built comes before
    // this entry.
    Log("CreateDevice", args, D3D_OK);
    return D3D_OK;
}

// Does no checking of its own: the parameters must already have passed PresentParametersResult.
// The raw pointer goes to the caller through CreateDevice's output.
IDirect3DDevice8* RecordingDirect3D8::NewDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                               const D3DPRESENT_PARAMETERS& parameters)
{
    return new RecordingDevice(*this, adapter, focusWindow, behaviorFlags, parameters);
}
