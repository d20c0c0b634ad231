// 8,192 particles of 16 emitters in all draw methods, drawn by the particle
// pass of the scene renderer on the OpenGL backend: collection by view depth,
// the sort, corners per shape and one fan per particle through the device
// layer's caches. The baseline is the device-level loop of d3d8_quads on the
// same device: the same quads at the same places, sizes, textures and blends,
// each locked into the stream, then a texture, two blend states and a draw.
#include "bench/GLSceneRenderer.h"
#include "effects/particles/EmitterParams.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/RenderDeviceTransforms.h"
#include "render/ViewFrustum.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Times the scene renderer's particle pass against a bare device loop that draws equivalent quads.
// Scene::Open creates the renderer, textures and matrices, then makes the particles and the
// baseline's quads together and finds the vertex stream that the baseline borrows. DrawPass and
// DrawQuads share the same Begin and End, so clearing and waiting for the GPU count on both sides.
// main opens the scene and sets g_scene before the benchmarks run.
constexpr int kParticles = 8192;
constexpr int kEmitters = 16;
constexpr int kTextures = 8;
constexpr float kSide = 0.7f; // about 6 pixels at the particles' distance
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The field order must match kFvf: position, diffuse colour, one texture coordinate pair. It takes
// 24 bytes, the stride given to the stream, so a quad is 96 bytes.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr UINT kQuadBytes = 4 * sizeof(Vertex);

bool Additive(int emitter) { return emitter % 2 != 0; }

TextureHandle MakeTexture(int index)
{
    const TextureHandle t = rdCreateTexture(8, 8, 32, 0, kTextureColorAlpha, false, -1);
    rdLockTexture(t, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rdPutPixelRgba(t, x, y, 0, (index * 31 + x * 7) & 255, (y * 30) & 255, 128, 255);
    rdUnlockTexture(t, 0);
    return t;
}

struct Scene {
    TempDir dir;
    HWND__ window = MakeHeadlessWindow(640, 640, 0, 0);
    std::unique_ptr<SceneRenderer> renderer;
    std::array<TextureHandle, kTextures> textures{};
    std::vector<std::array<Vertex, 4>> quads; // the baseline's
    std::vector<int> quadEmitter;
    IDirect3DVertexBuffer8* stream = nullptr;
    // Byte offset in the stream where the next quad goes; it carries over from one pass to the
    // next.
    UINT used = 0;

    bool Open()
    {
        renderer = OpenGLSceneRenderer(&window);
        if (!renderer)
            return false;
        for (int t = 0; t < kTextures; ++t)
            textures[t] = MakeTexture(t);
        rdSetTransform(kTransformView, renderer->camera->GetViewMatrix());
        rdSetTransform(kTransformProjection, renderer->camera->GetProjectionMatrix());
        // Follows the two transforms because the frustum is derived from them.
        rdUpdateViewFrustum();
        // Needs the textures to exist already, since their handles are copied into the particles.
        MakeParticles();
        // The renderer's own stream of this format.
        for (const auto& record : g_renderDevice.vertexBuffers)
            if (record && record->dynamic && record->fvf == kFvf)
                stream = record->buffer;
        // Without a dynamic buffer of this format the baseline has nowhere to write, so opening
        // fails.
        return stream != nullptr;
    }

    // Emitter e draws by method e % 5 (method 0 stretched for every second
    // one of them), with texture e % 8 and alternating blends.
    void MakeParticles()
    {
        std::array<PEmitter*, kEmitters> emitters{};
        const PropertyRecord none{};
        const PropertyKey key{};
        for (int e = 0; e < kEmitters; ++e) {
            EmitterParams params;
            params.particleLife = 1000.0f;
            params.drawMethod = e % 5;
            params.flags = e % 10 == 5 ? std::uint32_t{kEmitterAlignParticles} : 0u;
            emitters[e] = FindEmitter(CreateEmitter(0.0f, params, &none, 0, &key, 1, nullptr, 0, nullptr));
        }
        for (int i = 0; i < kParticles; ++i) {
            const int e = i % kEmitters;
            // Scatters x and y over -31 to 31.25 and z over 64 depths from 0 to 15.75. Particle 10
            // lands at (-1, -28.5, 2.5).
            const Vector3 at = {static_cast<float>((i * 37) % 250) / 4.0f - 31, static_cast<float>((i * 101) % 250) / 4.0f - 31,
                                static_cast<float>(i % 64) * 0.25f};
            const ParticleSpawn spawn{at, {0.6f, 0.8f, 0.0f}, 0.0f};
            auto* p = new Particle(0.0f, &spawn, emitters[e]);
            p->drawPosition = at;
            p->direction = {0.6f, 0.8f, 0.0f};
            p->rotation = static_cast<float>(i % 7);
            p->width = p->height = kSide;
            // The product outgrows 24 bits for the later particles and reaches the alpha byte, so
            // alpha runs from 0x80 up to 0xA0 instead of staying at 0x80.
            p->colour = 0x80000000u | static_cast<std::uint32_t>(i * 0x010305);
            p->texture = textures[e % kTextures];
            p->sourceBlend = Additive(e) ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
            p->destinationBlend = Additive(e) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
            p->visible = 1;
            const float h = kSide / 2;
            // Corners run around the quad from the top left, as a triangle fan needs; another
            // order would fold the two triangles over each other.
            quads.push_back({Vertex{at.x - h, at.y + h, at.z, p->colour, 0, 0}, Vertex{at.x + h, at.y + h, at.z, p->colour, 1, 0},
                             Vertex{at.x + h, at.y - h, at.z, p->colour, 1, 1}, Vertex{at.x - h, at.y - h, at.z, p->colour, 0, 1}});
            quadEmitter.push_back(e);
        }
        // In the pass's order: farthest first.
        std::vector<std::size_t> order(quads.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Each of the 64 depths holds 128 quads, and the stable sort leaves those in creation
        // order. As 64 is a multiple of 16, quads at one depth share an emitter, so texture and
        // blend change only between depths.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return quads[a][0].z > quads[b][0].z; });
        std::vector<std::array<Vertex, 4>> sortedQuads;
        std::vector<int> sortedEmitters;
        // One index order rearranges both lists, so quadEmitter[i] still belongs to quads[i].
        for (std::size_t i : order) {
            sortedQuads.push_back(quads[i]);
            sortedEmitters.push_back(quadEmitter[i]);
        }
        quads.swap(sortedQuads);
        quadEmitter.swap(sortedEmitters);
    }

    void Begin()
    {
        g_renderDevice.device->BeginScene();
        g_renderDevice.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void End()
    {
        g_renderDevice.device->EndScene();
        // Blocks until the GL commands are complete, so the measured time covers the drawing and
        // not just its submission.
        glFinish();
    }

    void DrawPass()
    {
        Begin();
        renderer->DrawParticles();
        End();
    }

    // The same quads, straight to the device.
    void DrawQuads()
    {
        IDirect3DDevice8* device = g_renderDevice.device;
        Begin();
        device->SetStreamSource(0, stream, sizeof(Vertex));
        device->SetVertexShader(kFvf);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The quads overlap and blend, so they must not hide each other through the depth buffer.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const int e = quadEmitter[i];
            device->SetTexture(0, g_renderDevice.textures[textures[e % kTextures]]->texture);
            device->SetRenderState(D3DRS_SRCBLEND, Additive(e) ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, Additive(e) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            // The limit is 8192 vertices, or 2048 quads, so a pass of 8192 quads goes through the
            // stream four times. On a wrap, the discard asks for fresh memory, as the GPU may
            // still read the old contents; otherwise the lock promises to leave vertices already
            // drawn untouched.
            const bool full = used + kQuadBytes > 8192 * sizeof(Vertex);
            if (full)
                used = 0;
            BYTE* data = nullptr;
            stream->Lock(0, 0, &data, full ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
            std::memcpy(data + used, quads[i].data(), kQuadBytes);
            stream->Unlock();
            // Turns the byte offset into the first vertex: offset 96 starts at vertex 4. The two
            // triangles of the fan make one quad.
            device->DrawPrimitive(D3DPT_TRIANGLEFAN, used / sizeof(Vertex), 2);
            used += kQuadBytes;
        }
        End();
        // The device layer's caches no longer know what the device holds.
        rdiInvalidateStateCaches();
    }
};

// Benchmark functions receive only their state, so they reach the scene through this pointer. It
// refers to a local of main, which outlives the run.
Scene* g_scene = nullptr;

void BM_DrawParticles(benchmark::State& state)
{
    // One untimed pass first, so work done only on first use stays out of the measurement.
    g_scene->DrawPass();
    for (auto _ : state)
        g_scene->DrawPass();
    // Time per particle: an iteration of 4.096 ms comes out as 500 ns.
    state.counters["ns/particle"] =
        benchmark::Counter(kParticles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawParticles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeviceQuads(benchmark::State& state)
{
    g_scene->DrawQuads();
    for (auto _ : state)
        g_scene->DrawQuads();
    state.counters["ns/particle"] =
        benchmark::Counter(kParticles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    if (!scene.Open()) {
        // Reports in the form of a ratio line that nothing was measured, and the exit code signals
        // failure.
        std::printf("RATIO particle_draw_vs_device_quads unmeasured (target <= 1.5)\n");
        return 1;
    }
    g_scene = &scene;
    const int result = RunBenchmarksWithRatio(argc, argv, "particle_draw_vs_device_quads", "BM_DrawParticles/real_time",
                                              "BM_DeviceQuads/real_time", "<= 1.5");
    // Runs while the scene is still alive; its renderer and window are destroyed only when main
    // returns.
    DestroyAllParticleSystems();
    return result;
}
