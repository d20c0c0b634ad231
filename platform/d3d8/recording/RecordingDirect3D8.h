#pragma once
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/recording/RecordingBackend.h"

#include <memory>

// The recording backend's Direct3D object: adapters, modes, caps and format
// checks come from the configuration; every call is logged.
class RecordingDirect3D8 : public IDirect3D8 {
public:
    explicit RecordingDirect3D8(std::shared_ptr<RecordingShared> shared) : shared_(std::move(shared)) {}

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HMONITOR GetAdapterMonitor(UINT adapter) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

    // Not part of Direct3D: the checks without logging, for the devices.
    HRESULT DeviceTypeResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                             BOOL windowed) const;
    HRESULT DeviceFormatResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                               D3DRESOURCETYPE resourceType, D3DFORMAT format) const;
    HRESULT DepthMatchResult(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                             D3DFORMAT depthFormat) const;
    // Checks present parameters for a device (or its Reset) and fills in
    // what Direct3D fills in (window-sized back buffer, one back buffer).
    HRESULT PresentParametersResult(UINT adapter, HWND focusWindow, D3DPRESENT_PARAMETERS& parameters,
                                    std::string& note) const;
    RecordingShared& Shared() { return *shared_; }

protected:
    // Makes the device of a successful CreateDevice; other backends make their own kind.
    virtual IDirect3DDevice8* NewDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                        const D3DPRESENT_PARAMETERS& parameters);

private:
    HRESULT Log(const char* call, std::vector<std::string> args, HRESULT result, std::string note = {});

    std::shared_ptr<RecordingShared> shared_;
};
