// The particle pattern on the OpenGL backend, as the particle pass draws it:
// 8,192 textured, vertex-coloured quads, each written into a dynamic stream of
// 8,192 vertices (the whole buffer locked with NOOVERWRITE, DISCARD when it is
// full) and drawn as its own triangle fan after a texture and a blend change.
// The baseline is a raw OpenGL loop making the same writes, state changes and
// draws.
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/gl/GLContext.h"
#include "platform/d3d8/gl/GLDirect3D8.h"
#include "platform/win32/Window.h"
#include "testing/BenchmarkRatio.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Draws one fixed set of small quads through two renderers with the same interface, Ready and
// Frame, so that the templates RunFrames and BestFrame can time either. Geometry, projection,
// texture pixels and blend choice come from shared functions, which keeps the two workloads equal.
// Each renderer fills its vertex stream from front to back, carries the fill position over from
// frame to frame, and asks for fresh storage when the next quad does not fit. main first runs the
// registered benchmarks, then takes the ratio from separate BestFrame measurements.
constexpr int kQuads = 8192;
constexpr int kTextures = 8;
constexpr UINT kTarget = 256;
constexpr UINT kStreamVertices = 8192;
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The member order is the one kFvf prescribes: position, diffuse colour, one texture coordinate
// pair. The raw renderer's attribute offsets (0, 12 and 16 of 24 bytes) depend on it too.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// 4 x 24 = 96 bytes, so the stream holds 2,048 quads and a frame goes through it four times.
constexpr UINT kQuadBytes = 4 * sizeof(Vertex);

// Quads of about 6 x 6 pixels on the plane z = 10, which a 90 degree view
// shows from x, y = -10 to 10.
std::array<Vertex, 4> Quad(int i)
{
    // Multiplying by 37 and 101 modulo 250 scatters neighbouring quads over a grid of 0.08 units.
    // Quad 1 starts at x = 37 / 12.5 - 10 = -7.04 and y = 101 / 12.5 - 10 = -1.92.
    float x = static_cast<float>((i * 37) % 250) / 12.5f - 10, y = static_cast<float>((i * 101) % 250) / 12.5f - 10;
    D3DCOLOR colour = 0x80000000u | static_cast<D3DCOLOR>(i * 0x010305);
    return {Vertex{x, y, 10, colour, 0, 0}, Vertex{x + 0.47f, y, 10, colour, 1, 0},
            Vertex{x + 0.47f, y - 0.47f, 10, colour, 1, 1}, Vertex{x, y - 0.47f, 10, colour, 0, 1}};
}

// A left-handed projection for row vectors, with the near plane at 1 and the far plane at 100. w
// takes the value of z, and at z = 10 the depth is (1000 - 100) / 99 / 10, about 0.91, inside
// Direct3D's range of 0 to 1.
D3DMATRIX Projection()
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = 1;
    m.m[2][2] = 100.0f / 99;
    m.m[2][3] = 1;
    m.m[3][2] = -100.0f / 99;
    return m;
}

std::vector<D3DCOLOR> TexturePixels(int index)
{
    std::vector<D3DCOLOR> pixels(8 * 8);
    // Texture 1, pixel 2 gives 31 + 14 = 45, the grey 0x2D2D2D. Sums above 255 carry into the next
    // channel, but the largest, 658, reaches only the top byte, whose bits are already set, so
    // alpha stays 0xFF.
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = 0xFF000000u | static_cast<D3DCOLOR>((index * 31 + p * 7) * 0x00010101u);
    return pixels;
}

// Alternates alpha blending and additive blending, as mixed particle systems do.
bool Additive(int quad)
{
    return quad % 2 != 0;
}

class D3D8Quads {
public:
    D3D8Quads()
    {
        std::string error;
        d3d_ = CreateGLDirect3D8(error);
        if (!d3d_)
            return;
        D3DPRESENT_PARAMETERS p;
        p.BackBufferWidth = kTarget;
        p.BackBufferHeight = kTarget;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = &window_;
        p.Windowed = TRUE;
        if (d3d_->CreateDevice(0, D3DDEVTYPE_HAL, &window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_) != D3D_OK)
            return;
        // Lighting is on by default in Direct3D and would compute colours from lights instead of
        // passing the vertex colours through.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        D3DMATRIX projection = Projection();
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        for (int t = 0; t < kTextures; ++t) {
            device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures_[t]);
            D3DLOCKED_RECT locked;
            textures_[t]->LockRect(0, &locked, nullptr, 0);
            std::vector<D3DCOLOR> pixels = TexturePixels(t);
            // Rows are copied one at a time because the locked surface's pitch may be wider than
            // the 32 bytes of 8 pixels.
            for (int y = 0; y < 8; ++y)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * 8], 32);
            textures_[t]->UnlockRect(0);
        }
        // Only a dynamic buffer may be locked with DISCARD or NOOVERWRITE, and dynamic buffers
        // cannot live in the managed pool.
        device_->CreateVertexBuffer(kStreamVertices * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf,
                                    D3DPOOL_DEFAULT, &stream_);
        device_->SetStreamSource(0, stream_, sizeof(Vertex));
        // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline for
        // that layout.
        device_->SetVertexShader(kFvf);
    }

    ~D3D8Quads()
    {
        // The constructor can return early, so each pointer is tested. Stream and texture are
        // unbound first, so that the device drops its references before the objects are released.
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0);
            device_->SetTexture(0, nullptr);
        }
        if (stream_)
            stream_->Release();
        for (IDirect3DTexture8* t : textures_)
            if (t)
                t->Release();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
    }

    // The stream is the last object the constructor creates, so it stays null after either early
    // return.
    bool Ready() const { return stream_ != nullptr; }

    void Frame()
    {
        device_->BeginScene();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int i = 0; i < kQuads; ++i) {
            device_->SetTexture(0, textures_[i % kTextures]);
            device_->SetRenderState(D3DRS_SRCBLEND, Additive(i) ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, Additive(i) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            // Since used_ outlives the frame, each frame after the first finds the buffer full at
            // its first quad and discards there. It does so again after every 2,048 quads.
            bool full = used_ + kQuadBytes > kStreamVertices * sizeof(Vertex);
            if (full)
                used_ = 0;
            BYTE* data = nullptr;
            // DISCARD hands out new storage while queued draws keep the old one. NOOVERWRITE
            // promises not to touch vertices those draws may still read, which holds because used_
            // only moves forward between discards.
            stream_->Lock(0, 0, &data, full ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
            std::array<Vertex, 4> quad = Quad(i);
            std::memcpy(data + used_, quad.data(), kQuadBytes);
            stream_->Unlock();
            // The start is counted in vertices, not bytes: the third quad in the buffer has used_
            // = 192 and starts at vertex 8. Its four vertices make a fan of two triangles.
            device_->DrawPrimitive(D3DPT_TRIANGLEFAN, used_ / sizeof(Vertex), 2);
            used_ += kQuadBytes;
        }
        device_->EndScene();
        // Waits for the GPU, so that the measured time covers the drawing and not just the
        // queueing of commands.
        glFinish();
    }

private:
    // Declared first and so destroyed last, after the destructor body has released the device that
    // uses this window.
    HWND__ window_ = MakeHeadlessWindow(kTarget, kTarget);
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    std::array<IDirect3DTexture8*, kTextures> textures_{};
    IDirect3DVertexBuffer8* stream_ = nullptr;
    UINT used_ = 0;
};

GLuint Shader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// What a hand-written GL renderer of the same particles does: one program,
// one vertex array, each quad written unsynchronised into a streaming buffer
// (orphaned when full), a texture bind and a blend function before each draw.
class RawQuads {
public:
    RawQuads()
    {
        if (!MakeGLContextCurrent().ready)
            return;
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTarget, kTarget, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        glGenTextures(kTextures, textures_.data());
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, textures_[t]);
            // The default minifying filter expects mipmaps, and a texture lacking them would
            // sample as black. Nearest filtering also matches Direct3D's default point sampling.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            std::vector<D3DCOLOR> pixels = TexturePixels(t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        // The vertex array has to be bound before the attributes are set, as it records their
        // layout together with the buffer bound at that moment.
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, kStreamVertices * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA puts the channels back in
        // order, and normalising maps 0 to 255 onto 0 to 1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, colour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
        program_ = glCreateProgram();
        // The shader turns Direct3D's clip depth of 0 to w into OpenGL's -w to w and flips y,
        // because OpenGL counts framebuffer rows from the bottom. The flip reverses the winding,
        // which costs nothing while culling is off.
        GLuint vs = Shader(GL_VERTEX_SHADER, "#version 330 core\n"
                                             "layout(location = 0) in vec3 p;\n"
                                             "layout(location = 1) in vec4 c;\n"
                                             "layout(location = 2) in vec2 t;\n"
                                             "uniform mat4 projection;\n"
                                             "out vec4 vc; out vec2 vt;\n"
                                             "void main() { vc = c; vt = t;\n"
                                             "  vec4 clip = projection * vec4(p, 1.0);\n"
                                             "  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w); }\n");
        // Repeats Direct3D's default first texture stage: colour is texture times vertex colour,
        // while alpha comes from the texture alone.
        GLuint fs = Shader(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                               "in vec4 vc; in vec2 vt; uniform sampler2D s; out vec4 o;\n"
                                               "void main() { vec4 t = texture(s, vt);\n"
                                               "  o = vec4(t.rgb * vc.rgb, t.a); }\n");
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glUseProgram(program_);
        D3DMATRIX projection = Projection();
        // No transpose is needed: a row-major matrix for row vectors has the same memory layout as
        // a column-major one for column vectors.
        glUniformMatrix4fv(glGetUniformLocation(program_, "projection"), 1, GL_FALSE, &projection.m[0][0]);
        ready_ = true;
    }

    ~RawQuads()
    {
        // ready_ is set at the very end of the constructor; without a context there are no GL
        // names to delete.
        if (!ready_)
            return;
        glDeleteProgram(program_);
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteTextures(kTextures, textures_.data());
        glDeleteTextures(1, &target_);
        glDeleteFramebuffers(1, &framebuffer_);
    }

    bool Ready() const { return ready_; }

    void Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kTarget, kTarget);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        for (int i = 0; i < kQuads; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures_[i % kTextures]);
            glBlendFunc(Additive(i) ? GL_ONE : GL_SRC_ALPHA, Additive(i) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            // New storage under the same buffer name leaves the old one to the draws still queued,
            // and the attribute setup in the vertex array stays valid.
            if (used_ + kQuadBytes > kStreamVertices * sizeof(Vertex)) {
                glBufferData(GL_ARRAY_BUFFER, kStreamVertices * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
                used_ = 0;
            }
            // The unsynchronised mapping skips the wait for the GPU, which is correct only because
            // this range has not been written since the storage was last replaced. The pointer
            // already stands at used_, so no offset is added to it.
            void* data = glMapBufferRange(GL_ARRAY_BUFFER, used_, kQuadBytes,
                                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
            std::array<Vertex, 4> quad = Quad(i);
            std::memcpy(data, quad.data(), kQuadBytes);
            // A buffer mapped this way has to be unmapped before a draw may read from it.
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glDrawArrays(GL_TRIANGLE_FAN, static_cast<GLint>(used_ / sizeof(Vertex)), 4);
            used_ += kQuadBytes;
        }
        glFinish();
    }

private:
    bool ready_ = false;
    GLuint framebuffer_ = 0, target_ = 0, vertexArray_ = 0, buffer_ = 0, program_ = 0;
    std::array<GLuint, kTextures> textures_{};
    UINT used_ = 0;
};
template <class Quads>
void RunFrames(benchmark::State& state)
{
    // The library may call a benchmark several times with growing iteration counts, and each call
    // builds its own renderer outside the timed loop.
    Quads quads;
    if (!quads.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    quads.Frame(); // compiles programs and uploads
    for (auto _ : state)
        quads.Frame();
    // Frames per second times 8,192: a frame of 4 ms comes out as about 2 million draws a second.
    state.counters["draws/s"] = benchmark::Counter(kQuads, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_D3D8Quads(benchmark::State& state)
{
    RunFrames<D3D8Quads>(state);
}
BENCHMARK(BM_D3D8Quads)->Unit(benchmark::kMillisecond);

void BM_RawGLQuads(benchmark::State& state)
{
    RunFrames<RawQuads>(state);
}
BENCHMARK(BM_RawGLQuads)->Unit(benchmark::kMillisecond);

// The fastest of a few frames, in seconds; 0 without a context.
template <class Quads>
double BestFrame()
{
    Quads quads;
    if (!quads.Ready())
        return 0;
    // An untimed frame takes the first-use costs, so they cannot enter the minimum.
    quads.Frame();
    double best = 1e9;
    for (int frame = 0; frame < 5; ++frame) {
        auto start = std::chrono::steady_clock::now();
        quads.Frame();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Direct3D time comes first, so the ratio tells how many times as long as the raw loop the
    // backend takes.
    return PrintRatio("d3d8_quads", InterleavedRatio(BestFrame<D3D8Quads>, BestFrame<RawQuads>, RatioRounds{}.count),
                      "<= 1.5");
}
