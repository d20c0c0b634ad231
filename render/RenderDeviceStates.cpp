/*
 * Remembers the render and texture-stage states sent to the device so that repeated values cost no
 * call. The named setters go through rdSetRenderState or rdSetTextureStageState, which compare
 * with the cache and pass only new values to the force functions; those record and send. With no
 * device a value is still recorded, and rdiReplayStateCaches can send it once one exists. The
 * value tables and valid bits they share live in g_renderDevice.
 */
#include "render/RenderDeviceStates.h"

#include "platform/d3d8/Device.h"
#include "render/RenderDeviceState.h"

namespace {
// One bit per entry, 32 to a word: index 69 is bit 5 of word 2.
bool IsValid(const DWORD* bits, DWORD index)
{
    return (bits[index / 32] >> (index % 32)) & 1u;
}

void SetValid(DWORD* bits, DWORD index)
{
    bits[index / 32] |= 1u << (index % 32);
}

void SendRenderState(DWORD state, DWORD value)
{
    if (g_renderDevice.device)
        g_renderDevice.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

void SendStageState(DWORD stage, DWORD type, DWORD value)
{
    if (g_renderDevice.device)
        g_renderDevice.device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}
}

void rdSetRenderState(DWORD state, DWORD value)
{
    RenderDeviceState& rd = g_renderDevice;
    if (state >= kCachedRenderStates)
        return;
    // The valid bit is needed because the tables start at zero: a first request for 0 must still
    // reach the device.
    if (IsValid(rd.renderStateValid.data(), state) && rd.renderStates[state] == value)
        return;
    rdForceRenderState(state, value);
}

void rdForceRenderState(DWORD state, DWORD value)
{
    RenderDeviceState& rd = g_renderDevice;
    if (state >= kCachedRenderStates)
        return;
    SetValid(rd.renderStateValid.data(), state);
    rd.renderStates[state] = value;
    SendRenderState(state, value);
}

void rdSetZEnable(DWORD value)
{
    rdSetRenderState(D3DRS_ZENABLE, value);
}

void rdSetFillMode(DWORD mode)
{
    rdSetRenderState(D3DRS_FILLMODE, mode);
}

void rdSetZWriteEnable(DWORD enable)
{
    rdSetRenderState(D3DRS_ZWRITEENABLE, enable);
}

void rdSetLighting(DWORD enable)
{
    rdSetRenderState(D3DRS_LIGHTING, enable);
}

void rdSetColorVertex(DWORD enable)
{
    rdSetRenderState(D3DRS_COLORVERTEX, enable);
}

void rdSetBlendMode(DWORD source, DWORD destination)
{
    // Direct3D numbers its blend factors from 1, so a source of 0 is free to mean blending off,
    // whatever the destination. One and zero would just copy the source colour, so that pair is
    // treated alike.
    if (source == 0 || (source == D3DBLEND_ONE && destination == D3DBLEND_ZERO)) {
        rdSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        return;
    }
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rdSetRenderState(D3DRS_SRCBLEND, source);
    rdSetRenderState(D3DRS_DESTBLEND, destination);
}

void rdSetTextureStageState(DWORD stage, DWORD type, DWORD value)
{
    RenderDeviceState& rd = g_renderDevice;
    // The type limit also protects the neighbouring stage: stage 0 with type 32 would otherwise
    // give entry 32, which is stage 1, type 0.
    if (stage >= kTextureStageCount || type >= kStageStateTypes)
        return;
    const DWORD entry = stage * kStageStateTypes + type;
    if (IsValid(rd.stageStateValid.data(), entry) && rd.stageStates[entry] == value)
        return;
    rdForceTextureStageState(stage, type, value);
}

void rdForceTextureStageState(DWORD stage, DWORD type, DWORD value)
{
    RenderDeviceState& rd = g_renderDevice;
    if (stage >= kTextureStageCount || type >= kStageStateTypes)
        return;
    const DWORD entry = stage * kStageStateTypes + type;
    SetValid(rd.stageStateValid.data(), entry);
    rd.stageStates[entry] = value;
    SendStageState(stage, type, value);
}

// Each of the three goes through the cache separately, so changing just the operation costs one
// device call.
void rdSetColorOp(DWORD operation, DWORD argument1, DWORD argument2, DWORD stage)
{
    rdSetTextureStageState(stage, D3DTSS_COLOROP, operation);
    rdSetTextureStageState(stage, D3DTSS_COLORARG1, argument1);
    rdSetTextureStageState(stage, D3DTSS_COLORARG2, argument2);
}

void rdSetAlphaOp(DWORD operation, DWORD argument1, DWORD argument2, DWORD stage)
{
    rdSetTextureStageState(stage, D3DTSS_ALPHAOP, operation);
    rdSetTextureStageState(stage, D3DTSS_ALPHAARG1, argument1);
    rdSetTextureStageState(stage, D3DTSS_ALPHAARG2, argument2);
}

void rdSetTextureAddressUV(DWORD u, DWORD v, DWORD stage)
{
    rdSetTextureStageState(stage, D3DTSS_ADDRESSU, u);
    rdSetTextureStageState(stage, D3DTSS_ADDRESSV, v);
}

void rdSetTextureAddressUVW(DWORD u, DWORD v, DWORD w, DWORD stage)
{
    rdSetTextureAddressUV(u, v, stage);
    rdSetTextureStageState(stage, D3DTSS_ADDRESSW, w);
}

void rdSetTextureFilter(DWORD minification, DWORD magnification, DWORD mipFilter, DWORD stage)
{
    rdSetTextureStageState(stage, D3DTSS_MINFILTER, minification);
    rdSetTextureStageState(stage, D3DTSS_MAGFILTER, magnification);
    rdSetTextureStageState(stage, D3DTSS_MIPFILTER, mipFilter);
}

// Projected adds the flag that divides by the last coordinate: count 3 gives 3 | 256 = 259.
void rdSetTextureTransformFlags(DWORD count, bool projected, DWORD stage)
{
    rdSetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, count | (projected ? DWORD{D3DTTFF_PROJECTED} : 0));
}

// Only the valid bits are cleared; the old values stay but are neither compared nor replayed until
// set again.
void rdiInvalidateStateCaches()
{
    g_renderDevice.renderStateValid.fill(0);
    g_renderDevice.stageStateValid.fill(0);
}

// Sends directly, since rdSetRenderState would find each value already cached and skip it. States
// without a valid bit are left as the device has them.
void rdiReplayStateCaches()
{
    const RenderDeviceState& rd = g_renderDevice;
    for (DWORD state = 0; state < kCachedRenderStates; ++state)
        if (IsValid(rd.renderStateValid.data(), state))
            SendRenderState(state, rd.renderStates[state]);
    for (DWORD entry = 0; entry < kTextureStageCount * kStageStateTypes; ++entry)
        if (IsValid(rd.stageStateValid.data(), entry))
            SendStageState(entry / kStageStateTypes, entry % kStageStateTypes, rd.stageStates[entry]);
}
