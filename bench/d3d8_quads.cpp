// The particle pattern on the OpenGL backend: 8,192 small textured quads, each
// its own draw call, with a texture and a blend change before every draw,
// through the Direct3D 8 interface against a raw OpenGL loop that makes the
// same draws and state changes.
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/gl/GLContext.h"
#include "platform/d3d8/gl/GLDirect3D8.h"
#include "platform/win32/Window.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kQuads = 8192;
constexpr int kTextures = 8;
constexpr UINT kTarget = 256;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Four vertices per quad (a strip), 6 x 6 pixels, spread over the target.
std::vector<Vertex> QuadVertices()
{
    std::vector<Vertex> vertices;
    for (int i = 0; i < kQuads; ++i) {
        float x = static_cast<float>((i * 37) % (kTarget - 6)), y = static_cast<float>((i * 101) % (kTarget - 6));
        D3DCOLOR colour = 0x80000000u | static_cast<D3DCOLOR>(i * 0x010305);
        vertices.push_back({x, y, 0.5f, 1, colour, 0, 0});
        vertices.push_back({x + 6, y, 0.5f, 1, colour, 1, 0});
        vertices.push_back({x, y + 6, 0.5f, 1, colour, 0, 1});
        vertices.push_back({x + 6, y + 6, 0.5f, 1, colour, 1, 1});
    }
    return vertices;
}

std::vector<D3DCOLOR> TexturePixels(int index)
{
    std::vector<D3DCOLOR> pixels(8 * 8);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = 0xFF000000u | static_cast<D3DCOLOR>((index * 31 + p * 7) * 0x00010101u);
    return pixels;
}

// Alternates alpha blending and additive blending, as mixed particle systems do.
std::array<DWORD, 2> BlendOf(int quad)
{
    return quad % 2 ? std::array<DWORD, 2>{D3DBLEND_ONE, D3DBLEND_ONE}
                    : std::array<DWORD, 2>{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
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
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        for (int t = 0; t < kTextures; ++t) {
            device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures_[t]);
            D3DLOCKED_RECT locked;
            textures_[t]->LockRect(0, &locked, nullptr, 0);
            std::vector<D3DCOLOR> pixels = TexturePixels(t);
            for (int y = 0; y < 8; ++y)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * 8], 32);
            textures_[t]->UnlockRect(0);
        }
        std::vector<Vertex> vertices = QuadVertices();
        UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
        device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &buffer_);
        BYTE* data = nullptr;
        buffer_->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        buffer_->Unlock();
        device_->SetStreamSource(0, buffer_, sizeof(Vertex));
        device_->SetVertexShader(kFvf);
    }

    ~D3D8Quads()
    {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0);
            device_->SetTexture(0, nullptr);
        }
        if (buffer_)
            buffer_->Release();
        for (IDirect3DTexture8* t : textures_)
            if (t)
                t->Release();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
    }

    bool Ready() const { return buffer_ != nullptr; }

    void Frame()
    {
        device_->BeginScene();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int i = 0; i < kQuads; ++i) {
            device_->SetTexture(0, textures_[i % kTextures]);
            auto [src, dest] = BlendOf(i);
            device_->SetRenderState(D3DRS_SRCBLEND, src);
            device_->SetRenderState(D3DRS_DESTBLEND, dest);
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(i * 4), 2);
        }
        device_->EndScene();
        glFinish();
    }

private:
    HWND__ window_ = MakeHeadlessWindow(kTarget, kTarget);
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    std::array<IDirect3DTexture8*, kTextures> textures_{};
    IDirect3DVertexBuffer8* buffer_ = nullptr;
};

GLuint Shader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// What a hand-written GL renderer of the same particles does: one program, one
// vertex array, a texture bind and a blend function before each draw.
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
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            std::vector<D3DCOLOR> pixels = TexturePixels(t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        std::vector<Vertex> vertices = QuadVertices();
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, colour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
        program_ = glCreateProgram();
        GLuint vs = Shader(GL_VERTEX_SHADER, "#version 330 core\n"
                                             "layout(location = 0) in vec4 p;\n"
                                             "layout(location = 1) in vec4 c;\n"
                                             "layout(location = 2) in vec2 t;\n"
                                             "out vec4 vc; out vec2 vt;\n"
                                             "void main() { vc = c; vt = t;\n"
                                             "  gl_Position = vec4((p.xy + 0.5) / 128.0 - 1.0, p.z, 1.0); }\n");
        GLuint fs = Shader(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                               "in vec4 vc; in vec2 vt; uniform sampler2D s; out vec4 o;\n"
                                               "void main() { vec4 t = texture(s, vt);\n"
                                               "  o = vec4(t.rgb * vc.rgb, t.a); }\n");
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        ready_ = true;
    }

    ~RawQuads()
    {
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
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        for (int i = 0; i < kQuads; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures_[i % kTextures]);
            bool additive = i % 2;
            glBlendFunc(additive ? GL_ONE : GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
        }
        glFinish();
    }

private:
    bool ready_ = false;
    GLuint framebuffer_ = 0, target_ = 0, vertexArray_ = 0, buffer_ = 0, program_ = 0;
    std::array<GLuint, kTextures> textures_{};
};

template <class Quads>
void RunFrames(benchmark::State& state)
{
    Quads quads;
    if (!quads.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    quads.Frame(); // compiles programs and uploads
    for (auto _ : state)
        quads.Frame();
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
    // The two loops take turns, so that a busy machine slows both alike.
    double d3d8 = 1e9, raw = 1e9;
    for (int round = 0; round < 6; ++round) {
        d3d8 = std::min(d3d8, BestFrame<D3D8Quads>());
        raw = std::min(raw, BestFrame<RawQuads>());
    }
    if (d3d8 <= 0 || raw <= 0) {
        std::printf("RATIO d3d8_quads unmeasured (target <= 1.5)\n");
        return 1;
    }
    std::printf("RATIO d3d8_quads %.2f (target <= 1.5)\n", d3d8 / raw);
    return 0;
}
