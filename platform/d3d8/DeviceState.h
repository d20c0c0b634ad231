#pragma once
#include "platform/d3d8/Types.h"

#include <array>
#include <string>

// The device state that both backends keep and that a device creation or a
// Reset puts back to Direct3D 8's defaults. Bindings of resources (textures,
// streams, indices, render targets) are kept by the devices, which hold
// references on them.

constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kTextureStages = 8;
constexpr DWORD kStageStateCount = 32;
constexpr DWORD kTransformCount = 512; // D3DTS_WORLDMATRIX(255) is 511

struct DeviceState {
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<std::array<DWORD, kStageStateCount>, kTextureStages> stageStates{};
    std::array<D3DMATRIX, kTransformCount> transforms{};
    D3DVIEWPORT8 viewport;
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
};

// The defaults for a device with these present parameters and behaviour flags:
// ZENABLE follows EnableAutoDepthStencil, SOFTWAREVERTEXPROCESSING the
// behaviour, the viewport covers the back buffer, every transform is identity.
DeviceState DefaultDeviceState(const D3DPRESENT_PARAMETERS& parameters, DWORD behaviorFlags);

D3DMATRIX IdentityMatrix();
DWORD FloatBits(float value);

bool IsRenderState(DWORD state);
bool IsTextureStageState(DWORD type);
bool IsTransformState(DWORD state);

// Names for the call log ("D3DRS_ZENABLE"); the number when unnamed.
std::string RenderStateName(DWORD state);
std::string TextureStageStateName(DWORD type);
std::string TransformName(DWORD state);
std::string PrimitiveTypeName(DWORD type);
std::string PoolName(DWORD pool);
