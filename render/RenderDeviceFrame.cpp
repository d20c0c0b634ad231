/*
 * Runs the frame cycle on the shared device state. rdBeginFrame checks the device, resets it if
 * needed, clears and opens the scene; rdEndFrame closes the scene, presents it and adds the frame
 * to the statistics. Present rectangles recorded in between are used by the next present and then
 * dropped. The clear colour and the active flag persist from frame to frame.
 */
#include "render/RenderDeviceFrame.h"

#include "platform/d3d8/Device.h"
#include "platform/win32/Time.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceState.h"

namespace {
// Direct3D rejects a clear that asks for stencil when the depth buffer has none, so the bit is
// removed.
DWORD DropStencilWithoutBits(DWORD flags)
{
    return g_renderDevice.stencilBits ? flags : flags & ~static_cast<DWORD>(D3DCLEAR_STENCIL);
}

DWORD FrameClearFlags(int clearFlags)
{
    const RenderDeviceState& rd = g_renderDevice;
    DWORD flags = static_cast<DWORD>(clearFlags);
    // With stencil bits and clearTarget set, -1 becomes depth, stencil and target (2 + 4 + 1 = 7).
    // Explicit flags pass through except for the stencil bit.
    if (clearFlags == -1) {
        flags = rd.stencilBits ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : D3DCLEAR_ZBUFFER;
        if (rd.clearTarget)
            flags |= D3DCLEAR_TARGET;
    }
    return DropStencilWithoutBits(flags);
}

// Present takes null as the whole area. Only the left and right edges are compared. The result
// points into the caller's rectangle, which must live until the call is over.
const RECT* WholeWhenEmpty(const RECT& r)
{
    return r.left == r.right ? nullptr : &r;
}

void UpdateStatistics()
{
    FrameStatistics& s = g_renderDevice.statistics;
    const DWORD now = GetTickCount();
    // Unsigned subtraction gives the right interval even when the tick count wraps past zero.
    const DWORD elapsed = now - s.updateTick;
    if (elapsed > 1000) {
        // The rate is renewed about once a second: 60 counted frames over 1200 ms give 60 / 1.2 =
        // 50. Until the next renewal the old value goes into fpsSum with every frame.
        s.fps = static_cast<float>(s.framesSinceUpdate) / (static_cast<float>(elapsed) * 0.001f);
        s.updateTick = now;
        s.framesSinceUpdate = 0;
    } else {
        s.framesSinceUpdate += 1;
    }
    if (s.fps > s.maxFps)
        s.maxFps = s.fps;
    if (s.frameVertices > s.maxFrameVertices)
        s.maxFrameVertices = s.frameVertices;
    if (s.framePrimitives > s.maxFramePrimitives)
        s.maxFramePrimitives = s.framePrimitives;
    s.fpsSum += s.fps;
    s.totalVertices += s.frameVertices;
    s.totalPrimitives += s.framePrimitives;
    s.framesEnded += 1;
}
}

int rdBeginFrame(int clearFlags)
{
    RenderDeviceState& rd = g_renderDevice;
    // Cleared ahead of the early returns, so a frame that can't start does not keep the last one's
    // counts.
    rd.statistics.frameVertices = 0;
    rd.statistics.framePrimitives = 0;
    if (!rd.active)
        return kFrameInactive;
    if (!rd.device)
        return kFrameDeviceLost;

    bool wasReset = false;
    const HRESULT level = rd.device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return kFrameDeviceLost;
    // The device can be reset again now, whereas under D3DERR_DEVICELOST a reset would fail and
    // the caller has to wait.
    if (level == D3DERR_DEVICENOTRESET) {
        // A failed reset or recreation leaves the frame unbegun; the next
        // frame tries again or goes on without what did not come back.
        if (!rdResetDevice())
            return kFrameDeviceLost;
        wasReset = true;
    }

    rd.device->Clear(0, nullptr, FrameClearFlags(clearFlags), rd.clearColor, 1.0f, 0);
    if (FAILED(rd.device->BeginScene()))
        return kFrameSceneFailed;
    return wasReset ? kFrameWasReset : kFrameReady;
}

void rdEndFrame()
{
    RenderDeviceState& rd = g_renderDevice;
    if (rd.device) {
        for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
            rd.device->SetTexture(stage, nullptr);
        rd.device->EndScene();
        if (rd.presentRectCount > 0) {
            // Each pair is a present of its own. The count returns to 0 afterwards, so rectangles
            // must be recorded anew for each frame.
            for (int i = 0; i < rd.presentRectCount; ++i) {
                const PresentRectPair& pair = rd.presentRects[static_cast<std::size_t>(i)];
                rd.device->Present(WholeWhenEmpty(pair.source), WholeWhenEmpty(pair.dest), nullptr, nullptr);
            }
            rd.presentRectCount = 0;
        } else {
            rd.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    UpdateStatistics();
}

void rdAddPresentRect(const RECT& source, const RECT& dest)
{
    RenderDeviceState& rd = g_renderDevice;
    if (rd.presentRectCount >= kMaxPresentRects)
        return;
    rd.presentRects[static_cast<std::size_t>(rd.presentRectCount++)] = {source, dest};
}

void rdClear(D3DCOLOR colour, float z, DWORD stencil, DWORD flags, const D3DRECT* rect)
{
    if (g_renderDevice.device)
        g_renderDevice.device->Clear(rect ? 1 : 0, rect, DropStencilWithoutBits(flags), colour, z, stencil);
}

void rdSetClearColor(D3DCOLOR argb)
{
    g_renderDevice.clearColor = argb;
    // Only the default clear flags look at clearTarget; a caller that passes D3DCLEAR_TARGET gets
    // this colour whatever its alpha.
    g_renderDevice.clearTarget = (argb >> 24) == 0 ? 1 : 0;
}

void rdSetActive(bool flag)
{
    g_renderDevice.active = flag ? 1 : 0;
}
