// LZSS decode throughput of pack blocks against zlib's inflate of the same
// data compressed by zlib, on a mixed corpus: a text script, a mesh-like
// binary and a TGA image.
#include "foundation/Lzss.h"
#include "foundation/PackArchive.h"

#include "testing/BenchmarkRatio.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the float's bytes as they lie in memory, so the output has the byte order of the machine.
void AppendFloat(Bytes& out, float value)
{
    std::uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    out.insert(out.end(), raw, raw + 4);
}

// Stops at the first whole record that reaches 400,000 bytes. The two counters vary otherwise
// repeating lines; a pair of values would return only after 37 * 255 = 9,435 records, more than
// the text holds.
Bytes MakeText()
{
    std::string text;
    for (int i = 0; text.size() < 400000; ++i) {
        text += "#Material\r\n\tTEXTURE = .\\Textures\\Rock\\Stone" + std::to_string(i % 37) + ".tga;\r\n";
        text += "\tSELF_ILLUMINATION = " + std::to_string(i % 255) + " 0.5 0.25 1.0;\r\n\tBLEND = ADD;\r\n";
    }
    return Bytes(text.begin(), text.end());
}

// A sphere of 120 * 120 = 14,400 vertices with eight floats each, 460,800 bytes, followed by 119 *
// 120 index triples of 16 bits, 85,680 bytes.
Bytes MakeMesh()
{
    Bytes mesh;
    const int rings = 120, segments = 120;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            float theta = 3.14159f * static_cast<float>(r) / rings, phi = 6.28318f * static_cast<float>(s) / segments;
            float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            for (float v : {x * 2.5f, y * 2.5f, z * 2.5f, x, y, z, static_cast<float>(s) / segments, static_cast<float>(r) / rings})
                AppendFloat(mesh, v);
        }
    // Ends one ring early because each triple refers to the next ring. The modulo closes a ring:
    // after segment 119 comes segment 0.
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
            for (int index : {r * segments + s, (r + 1) * segments + s, r * segments + (s + 1) % segments}) {
                // Low byte first. The largest index is 14,399, so two bytes are enough.
                mesh.push_back(static_cast<std::uint8_t>(index & 0xFF));
                mesh.push_back(static_cast<std::uint8_t>(index >> 8));
            }
    return mesh;
}

Bytes MakeTga()
{
    const int width = 256, height = 256;
    Bytes tga(18, 0);
    // Type 2 is uncompressed true colour. Sizes are stored low byte first, so 256 becomes the
    // bytes 0 and 1, and 24 is the bits per pixel.
    tga[2] = 2;
    tga[12] = width & 0xFF, tga[13] = width >> 8, tga[14] = height & 0xFF, tga[15] = height >> 8, tga[16] = 24;
    // The fixed seed gives the same image, and so the same corpus, in every run.
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A checkerboard of 16-pixel squares: flat ones alternate with gradients whose third
            // byte is randomly 0, 16, 32 or 48. Pixel (20, 5) gives 1 + 0, which is odd, so it
            // belongs to a gradient.
            bool stripe = (x / 16 + y / 16) % 2 == 0;
            tga.push_back(static_cast<std::uint8_t>(stripe ? 200 : x));
            tga.push_back(static_cast<std::uint8_t>(stripe ? 180 : y));
            tga.push_back(static_cast<std::uint8_t>(stripe ? 40 : (random() % 4) * 16));
        }
    return tga;
}

// Holds the same bytes three ways: plain, as separately encoded LZSS blocks, and as a single zlib
// stream. The plain copy is what both round trips are compared with.
struct Corpus {
    Bytes original;
    std::vector<Bytes> lzssBlocks; // one LZSS stream per 16,384-byte block
    Bytes zlib;

    Corpus()
    {
        for (const Bytes& part : {MakeText(), MakeMesh(), MakeTga()})
            original.insert(original.end(), part.begin(), part.end());
        auto codec = std::make_unique<Lzss>();
        for (std::size_t at = 0; at < original.size(); at += kPackBlockSize) {
            // The last block takes whatever is left, which may be less than a full block.
            std::size_t n = std::min<std::size_t>(kPackBlockSize, original.size() - at);
            // The stream starts at the largest size encoding can need, then shrinks to the length
            // Encode returns.
            Bytes stream(Lzss::MaxEncodedSize(n));
            stream.resize(codec->Encode(stream, {original.data() + at, n}));
            lzssBlocks.push_back(std::move(stream));
        }
        // compress2 reads size as the room available and overwrites it with the length written,
        // hence the second resize.
        uLongf size = compressBound(static_cast<uLong>(original.size()));
        zlib.resize(size);
        compress2(zlib.data(), &size, original.data(), static_cast<uLong>(original.size()), Z_DEFAULT_COMPRESSION);
        zlib.resize(size);
    }
};

// Built at the first call and then shared. Both benchmarks call this ahead of their timed loops,
// so generating and compressing the data is not measured.
Corpus& GetCorpus()
{
    static Corpus corpus;
    return corpus;
}

// The corpus decoded from its LZSS blocks into out; the bytes written.
std::size_t LzssDecodeCorpus(const Corpus& corpus, Bytes& out)
{
    // Blocks must be decoded in order: each one is written where the previous one ended, with its
    // room limited to a block or to what remains of out.
    std::size_t at = 0;
    for (const Bytes& block : corpus.lzssBlocks)
        at += Lzss::Decode({out.data() + at, std::min<std::size_t>(kPackBlockSize, out.size() - at)}, block);
    return at;
}

// The corpus inflated from its zlib stream into out; false when zlib failed.
bool ZlibInflateCorpus(const Corpus& corpus, Bytes& out)
{
    // Room available on the way in, bytes produced on the way out; a stream that inflates to less
    // than out is therefore rejected.
    uLongf size = static_cast<uLongf>(out.size());
    return uncompress(out.data(), &size, corpus.zlib.data(), static_cast<uLong>(corpus.zlib.size())) == Z_OK &&
           size == out.size();
}

// Each side checks its round trip once, before the timed loop, so that both
// time the decoding alone.
void BM_LzssDecode(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    // Allocated once and reused, so the loop does not time allocation. After SkipWithError the
    // loop body does not run.
    Bytes out(corpus.original.size());
    if (LzssDecodeCorpus(corpus, out) != out.size() || out != corpus.original)
        state.SkipWithError("LZSS round trip failed");
    for (auto _ : state) {
        LzssDecodeCorpus(corpus, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes, not compressed ones, as BM_ZlibInflate does, so the two rates can be
    // compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.original.size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    Bytes out(corpus.original.size());
    if (!ZlibInflateCorpus(corpus, out) || out != corpus.original)
        state.SkipWithError("zlib round trip failed");
    for (auto _ : state) {
        ZlibInflateCorpus(corpus, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.original.size()));
}

} // namespace

// Without UseRealTime the names get no suffix, and main has to pass them exactly as written here.
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Throughput ratio: inflate's time over LZSS's time.
    return RunBenchmarksWithRatio(argc, argv, "lzss_decode_vs_inflate", "BM_ZlibInflate", "BM_LzssDecode", ">= 2.9");
}
