/*
 * Checks drawing, clearing, presenting, surface copies and state calls on the recording device, by
 * result code, by log text and by pixels. RecordingDrawTest adds bound vertex and index buffers
 * and an open scene to RecordingTest, then empties the log so that a test sees its own calls. The
 * draw tests compare the log's notes with the rule that was broken, while the picture tests read
 * the window's front image or lock a surface. Tests that share a device undo their bindings and
 * locks before going on, because later calls are judged against that state.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"

#include <cstring>

namespace {
// Supplies a device that is ready to draw: ten vertices of 24 bytes on stream 0, twelve 16-bit
// indices with base vertex 0, and an open scene. The limits are small so that a test can step over
// them by exactly one.
class RecordingDrawTest : public RecordingTest {
protected:
    // The base fixture comes first because it provides the device. Clearing the log comes last,
    // otherwise the expected lines would have to include this preparation.
    void SetUp() override
    {
        RecordingTest::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(10 * 24, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &vb), D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib),
                  D3D_OK);
        // The first two triangles use vertices 0 to 3, the third 4 to 6 and the fourth 9, 8, 7.
        // The tests pick start index and vertex range from this layout, so changing it changes
        // which draws are valid.
        WriteIndices({0, 1, 2, 2, 1, 3, 4, 5, 6, 9, 8, 7});
        device->SetStreamSource(0, vb, 24);
        device->SetIndices(ib, 0);
        device->SetVertexShader(0x142);
        device->BeginScene();
        backend.Log().Clear();
    }

    // Gives back the fixture's own references before the base fixture cleans up, the reverse of
    // SetUp.
    void TearDown() override
    {
        vb->Release();
        ib->Release();
        RecordingTest::TearDown();
    }

    // Locking with offset and size 0 covers the whole buffer. It has room for 12 indices, so
    // callers pass no more than that. The function returns void because ASSERT_EQ leaves it with a
    // plain return.
    void WriteIndices(std::vector<WORD> indices)
    {
        BYTE* data = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ib->Unlock();
    }

    // The fixture holds one reference to each buffer from creation until TearDown.
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
};
}

TEST_F(RecordingDrawTest, DrawsInsideTheBuffersPassAndTheLogShowsThem)
{
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 3), D3D_OK); // vertices 1 to 9
    // The six indices from 0 on are 0, 1, 2, 2, 1, 3, which fit the declared range of four
    // vertices starting at 0.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Indices 4, 5, 6 from base vertex 3 read vertices 7 to 9, the last ones.
    device->SetIndices(ib, 3);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 3, 6, 1), D3D_OK);
    // Base vertex 4 turns indices 4 to 6 into vertices 8 to 10, and 9 is the last one.
    device->SetIndices(ib, 4);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 3, 6, 1), D3DERR_INVALIDCALL);
    // A successful call is logged as plain text. A refused one stays in the log too, followed by
    // its result and the reason in brackets, which is why the count below is 3.
    std::vector<std::string> expected = {
        "DrawPrimitive(D3DPT_TRIANGLELIST, 1, 3)",
        "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)",
        "SetIndices(ib1, 3)",
        "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 3, 6, 1)",
        "SetIndices(ib1, 4)",
        "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 3, 6, 1) -> D3DERR_INVALIDCALL [vertices outside the buffer]",
    };
    EXPECT_EQ(backend.Log().Lines(), expected);
    EXPECT_EQ(backend.Log().Lines({"SetIndices"}),
              (std::vector<std::string>{"SetIndices(ib1, 3)", "SetIndices(ib1, 4)"}));
    EXPECT_EQ(backend.Log().Count("DrawIndexedPrimitive"), 3u);
}

// Runs a table of draws that each break one rule, and checks that the log names that rule and not
// merely that the call failed.
TEST_F(RecordingDrawTest, DrawsThatBreakTheRulesAreRefused)
{
    // arrange breaks the state before the log is cleared. draw makes the call, repairs the state
    // and returns the saved result, so one case does not spoil the next. note is both the expected
    // log text and the trace label.
    struct Case {
        const char* note;
        std::function<void()> arrange;
        std::function<HRESULT()> draw;
    };
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    BYTE* data = nullptr;
    // A strip of 7 triangles needs 9 vertices, so from 2 it reaches vertex 10. Indices 3 to 5 are
    // 2, 1, 3 and break the range 0 to 2. Indices 6 to 11 begin with 4, below the range 7 to 9.
    // Two triangles from index 9 need indices 9 to 14, and the buffer ends at 11.
    std::vector<Case> cases = {
        {"vertices outside the buffer", [] {}, [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 7); }},
        {"index 3 outside the vertex range", [] {},
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 1); }},
        {"index 4 outside the vertex range", [] {},
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 7, 3, 6, 2); }},
        {"indices outside the buffer", [] {},
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 10, 9, 2); }},
        {"stream 0 is locked", [&] { vb->Lock(0, 0, &data, 0); },
         [&] {
             // The result is kept in a variable because the buffer has to be unlocked before the
             // next case draws from it.
             HRESULT hr = device->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
             vb->Unlock();
             return hr;
         }},
        {"texture of stage 2 is locked",
         [&] {
             // Stage 2 is used to show that the check reaches beyond the first stage and that the
             // note carries the stage number.
             device->SetTexture(2, texture);
             texture->LockRect(0, &locked, nullptr, 0);
         },
         [&] {
             HRESULT hr = device->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
             texture->UnlockRect(0);
             device->SetTexture(2, nullptr);
             return hr;
         }},
        {"no stream 0", [] {},
         [&] {
             IDirect3DVertexBuffer8* none = nullptr;
             device->SetStreamSource(0, none, 0);
             HRESULT hr = device->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
             // Rebinds the fixture's buffer with its stride, since the next case must fail for
             // being outside a scene and not for a missing stream.
             device->SetStreamSource(0, vb, 24);
             return hr;
         }},
        {"outside a scene", [&] { device->EndScene(); },
         [&] {
             HRESULT hr = device->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
             device->BeginScene();
             return hr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        c.arrange();
        // Cleared after arrange, so the record found below belongs to this case's draw.
        backend.Log().Clear();
        EXPECT_EQ(c.draw(), D3DERR_INVALIDCALL);
        auto draws = backend.Log().Find("DrawPrimitive");
        auto indexed = backend.Log().Find("DrawIndexedPrimitive");
        // A case issues one draw of one kind. If neither kind was logged, at(0) throws and the
        // test fails instead of reading past the end.
        const CallRecord* record = draws.empty() ? indexed.at(0) : draws.at(0);
        EXPECT_EQ(record->note, c.note);
    }
    texture->Release();
}

TEST_F(RecordingTest, ClearFillsOnlyTheViewportAndPresentDeliversIt)
{
    // The viewport is the left half of the 640 x 640 target, and a Clear without rectangles is
    // still limited to it.
    D3DVIEWPORT8 half{0, 0, 320, 640, 0, 1};
    ASSERT_EQ(device->SetViewport(&half), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x00FF8000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.front.frames, 1u);
    ASSERT_EQ(window.front.width, 640);
    // Pixels are addressed as y * width + x. On row 10, column 5 lies in the cleared half and
    // column 400 outside it.
    EXPECT_EQ(window.front.pixels[10 * 640 + 5], 0xFFFF8000u) << "X8 back buffer reads opaque";
    EXPECT_EQ(window.front.pixels[10 * 640 + 400], 0xFF000000u) << "outside the viewport";

    // Present of a source rectangle into a destination rectangle scales it.
    RECT src{0, 0, 320, 640}, dst{320, 0, 640, 320};
    // The 320 x 640 left half is squeezed into the upper right 320 x 320. Row 100, column 500
    // therefore turns orange, while row 400 is below the destination and keeps the black of the
    // first Present. This needs the back buffer to keep its picture after being presented.
    ASSERT_EQ(device->Present(&src, &dst, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.front.pixels[100 * 640 + 500], 0xFFFF8000u);
    EXPECT_EQ(window.front.pixels[400 * 640 + 500], 0xFF000000u);

    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
    EXPECT_EQ(device->EndScene(), D3D_OK);
    D3DRECT r{0, 0, 4, 4};
    // A count of 1 without a rectangle array contradicts itself. The next call has a valid
    // rectangle but a depth of 1.5, which is refused for lying outside 0 to 1 even though depth is
    // not being cleared.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0, 1.5f, 0), D3DERR_INVALIDCALL);
}

TEST_F(RecordingTest, FrontBufferOfAWindowedDeviceIsTheDesktopWithTheWindowAtItsDrawingArea)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* screen = nullptr;
    // The front buffer of a windowed device covers the whole screen, so the surface takes its size
    // from the system metrics and not from the window.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(device->CreateImageSurface(640, 640, D3DFMT_A8R8G8B8, &screen), D3D_OK);
    EXPECT_EQ(device->GetFrontBuffer(screen), D3DERR_INVALIDCALL) << "must be the screen's size";
    screen->Release();
    ASSERT_EQ(device->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &screen), D3D_OK);
    ASSERT_EQ(device->GetFrontBuffer(screen), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Steps between rows by Pitch, which may be larger than the width times 4. It reads through
    // locked, so it works only until UnlockRect.
    auto pixel = [&](int x, int y) {
        DWORD v;
        std::memcpy(&v, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return v;
    };
    // The window's area is 640 x 640, so offsets 0 and 639 are its outermost pixels. One step
    // further left or right must already show the desktop, which would catch a picture placed off
    // by one.
    POINT origin = ClientOrigin(&window);
    EXPECT_EQ(pixel(origin.x, origin.y), 0xFF123456u);
    EXPECT_EQ(pixel(origin.x + 639, origin.y + 639), 0xFF123456u);
    EXPECT_EQ(pixel(origin.x - 1, origin.y), 0u);
    EXPECT_EQ(pixel(origin.x + 640, origin.y + 639), 0u);
    screen->UnlockRect();
    screen->Release();
}

TEST_F(RecordingTest, RenderTargetsResetTheViewportAndNeedALargeEnoughDepthBuffer)
{
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* smallDepth = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->CreateTexture(512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(256, 256, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &smallDepth), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(512, 512, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    // GetSurfaceLevel adds a reference, as do the other getters here, so each surface obtained
    // this way is released separately from the texture that owns it.
    target->GetSurfaceLevel(0, &level);
    // A 256 x 256 depth buffer cannot cover a 512 x 512 target. The same target with a depth
    // buffer of equal size is accepted next.
    EXPECT_EQ(device->SetRenderTarget(level, smallDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(level, depth), D3D_OK);
    D3DVIEWPORT8 v;
    device->GetViewport(&v);
    // The viewport was 640 wide for the back buffer. Switching targets resets it to the new
    // target's size, and a 640 viewport no longer fits.
    EXPECT_EQ(v.Width, 512u);
    D3DVIEWPORT8 big{0, 0, 640, 640, 0, 1};
    EXPECT_EQ(device->SetViewport(&big), D3DERR_INVALIDCALL) << "larger than the target";
    IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, level);
    current->Release();
    level->Release();

    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* autoDepth = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->GetDepthStencilSurface(&autoDepth);
    EXPECT_EQ(autoDepth, depth);
    autoDepth->Release();
    // Puts the original pair back before the test's own surfaces are released. AutoDepthStencil()
    // is used without a matching Release, unlike the surfaces from the getters.
    EXPECT_EQ(device->SetRenderTarget(back, Recording().AutoDepthStencil()), D3D_OK);
    back->Release();
    for (IUnknown* r : std::initializer_list<IUnknown*>{target, smallDepth, depth})
        r->Release();
}

TEST_F(RecordingTest, CopyRectsCopiesBetweenSurfacesOfOneFormat)
{
    IDirect3DTexture8* a = nullptr;
    IDirect3DTexture8* b = nullptr;
    IDirect3DTexture8* other = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &other), D3D_OK);
    IDirect3DSurface8 *sa, *sb, *so;
    a->GetSurfaceLevel(0, &sa);
    b->GetSurfaceLevel(0, &sb);
    other->GetSurfaceLevel(0, &so);
    D3DLOCKED_RECT locked;
    a->LockRect(0, &locked, nullptr, 0);
    // Indexing by 8 DWORDs a row assumes a pitch of 32 bytes, which is 8 pixels of 4 bytes without
    // padding.
    static_cast<DWORD*>(locked.pBits)[1 * 8 + 2] = 0xAABBCCDD; // (2, 1)
    a->UnlockRect(0);

    // Right and bottom are exclusive, so this is a 2 x 2 block whose first pixel is the marked
    // one. Copied to (5, 6) it fills columns 5 and 6 of rows 6 and 7, which just fits into 8 x 8.
    RECT r{2, 1, 4, 3};
    POINT at{5, 6};
    ASSERT_EQ(device->CopyRects(sa, &r, 1, sb, &at), D3D_OK);
    b->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[6 * 8 + 5], 0xAABBCCDDu);
    b->UnlockRect(0);
    // From (7, 7) the block would need column and row 8. The copy is refused and not clipped.
    POINT far{7, 7};
    EXPECT_EQ(device->CopyRects(sa, &r, 1, sb, &far), D3DERR_INVALIDCALL);
    // No rectangles means the whole surface. Here the sizes agree and the formats differ; the next
    // call fails because source and destination are the same surface.
    EXPECT_EQ(device->CopyRects(sa, nullptr, 0, so, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(sa, nullptr, 0, sa, nullptr), D3DERR_INVALIDCALL);
    for (IUnknown* s : std::initializer_list<IUnknown*>{sa, sb, so, a, b, other})
        s->Release();
}

TEST_F(RecordingTest, StateCallsAreCheckedAndLoggedByName)
{
    EXPECT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x007F7F7F), D3D_OK);
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(200), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    // The two flags are 3 and 256, so the log shows their sum 259 in decimal.
    EXPECT_EQ(device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED),
              D3D_OK);
    EXPECT_EQ(device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    // 0x100 asks for one set of texture coordinates and no position, and a vertex format without a
    // position cannot be drawn.
    EXPECT_EQ(device->SetVertexShader(0x100), D3DERR_INVALIDCALL);
    std::vector<std::string> expected = {
        "SetRenderState(D3DRS_TEXTUREFACTOR, 0x7F7F7F)",
        "SetRenderState(200, 1) -> D3DERR_INVALIDCALL [no such render state]",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0x20000)",
        "SetTextureStageState(8, D3DTSS_COLOROP, 1) -> D3DERR_INVALIDCALL [no such stage or state]",
        "SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, 259)",
        "SetTexture(8, null) -> D3DERR_INVALIDCALL [no such stage]",
        "SetVertexShader(0x100) -> D3DERR_INVALIDCALL [FVF without position]",
    };
    EXPECT_EQ(backend.Log().Lines(), expected);

    DWORD handle = 0;
    // A declaration of just the end token is enough, because the test is about the handle's life
    // and not about its inputs.
    DWORD declaration[] = {0xFFFFFFFF};
    ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &handle, 0), D3D_OK);
    // SetVertexShader takes either an FVF code or a handle in the same DWORD. The lowest bit, not
    // used by FVF codes, tells them apart.
    EXPECT_EQ(handle & 1, 1u) << "shader handles never look like an FVF";
    EXPECT_EQ(device->SetVertexShader(handle), D3D_OK);
    EXPECT_EQ(device->DeleteVertexShader(handle), D3D_OK);
    // The shader was the current one when it was deleted. The handle is dead afterwards and cannot
    // be set again.
    EXPECT_EQ(device->SetVertexShader(handle), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDrawTest, GetStreamSourceHandsOutTheBoundBufferWithAReference)
{
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    // The count is compared with its value just before the call, so the test does not depend on
    // how many references the binding itself holds.
    const ULONG before = ReferenceCount(vb);
    ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, vb);
    EXPECT_EQ(stride, 24u);
    EXPECT_EQ(ReferenceCount(vb), before + 1);
    bound->Release();
    EXPECT_EQ(device->GetStreamSource(99, &bound, &stride), D3DERR_INVALIDCALL);
    device->SetStreamSource(0, nullptr, 0);
    // An existing stream with nothing bound is a success that returns null, whereas stream number
    // 99 is an error.
    ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}
