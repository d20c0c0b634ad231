#include "platform/d3d8/tests/gl/GLFixture.h"

namespace {
class Streams : public ::testing::TestWithParam<Backend> {
protected:
    // Draws quad i of `colours` (a 12 x 12 square in column i) from vertex `first` of the stream.
    void WriteAndDraw(IDirect3DVertexBuffer8* stream, DWORD flags, UINT first, int i, D3DCOLOR colour)
    {
        BYTE* data = nullptr;
        ASSERT_EQ(stream->Lock(0, 0, &data, flags), D3D_OK);
        std::vector<RhwVertex> quad = RhwQuad(12.0f * i, 8, 12.0f * i + 12, 20, colour);
        std::memcpy(data + first * sizeof(RhwVertex), quad.data(), quad.size() * sizeof(RhwVertex));
        stream->Unlock();
        ASSERT_EQ(s.device->DrawPrimitive(D3DPT_TRIANGLELIST, first, 2), D3D_OK);
    }

    Scene s{GetParam()};
};

// The particle pattern: every quad written into a dynamic stream locked whole
// with NOOVERWRITE and drawn at once; when the stream is full, DISCARD starts
// it again. Each draw shows its own quad, the ones before the DISCARD too.
TEST_P(Streams, EachDrawOfAStreamSeesWhatWasWrittenForIt)
{
    ASSERT_TRUE(s.Ready());
    IDirect3DVertexBuffer8* stream = nullptr;
    ASSERT_EQ(s.device->CreateVertexBuffer(3 * 6 * sizeof(RhwVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kRhwFvf,
                                           D3DPOOL_DEFAULT, &stream),
              D3D_OK);
    s.device->SetStreamSource(0, stream, sizeof(RhwVertex));
    s.device->SetVertexShader(kRhwFvf);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    const D3DCOLOR colours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(s.device->BeginScene(), D3D_OK);
    for (int i = 0; i < 5; ++i) {
        UINT slot = static_cast<UINT>(i % 3);
        WriteAndDraw(stream, slot == 0 && i > 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE, slot * 6, i, colours[i]);
    }
    s.device->EndScene();
    s.Present();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Lines({"Lock"}).at(3), "Lock(vb1, 0, 0, 0x2000)");
    } else {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(NearColour(s.Pixel(12 * i + 6, 14), colours[i] & 0xFFFFFF)) << "quad " << i;
    }
    s.device->SetStreamSource(0, nullptr, 0);
    stream->Release();
}

// A buffer rewritten by a plain lock after a draw that read it: the first
// draw keeps the old vertices, the second sees the new ones.
TEST_P(Streams, RewritingDrawnVerticesLeavesTheEarlierDrawAlone)
{
    ASSERT_TRUE(s.Ready());
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(s.device->CreateVertexBuffer(6 * sizeof(RhwVertex), D3DUSAGE_WRITEONLY, kRhwFvf, D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    s.device->SetStreamSource(0, buffer, sizeof(RhwVertex));
    s.device->SetVertexShader(kRhwFvf);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(s.device->BeginScene(), D3D_OK);
    WriteAndDraw(buffer, 0, 0, 0, 0xFFFF0000);
    WriteAndDraw(buffer, 0, 0, 2, 0xFF00FF00);
    s.device->EndScene();
    s.Present();
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(6, 14), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(30, 14), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(18, 14), 0x000000));
    }
    s.device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, Streams, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
