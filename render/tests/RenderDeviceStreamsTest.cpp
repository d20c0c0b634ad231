/*
 * Exercises the streaming of vertices and indices through shared dynamic buffers, along with
 * explicit locks and the buffer tables. A batch follows a fixed path: rdSetVertexFormat picks the
 * buffers, a begin call locks them, the emit calls advance the write pointers, and the end call
 * unlocks and draws what was written. Batches append behind earlier ones while they fit and
 * otherwise restart the buffer with a discarding lock. The tests follow this through the lock
 * flags, draw arguments and used counts. The state lives in g_renderDevice, so slots and fill
 * levels carry over from one batch to the next within a test.
 */
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceStreams.h"
#include "testing/RenderDeviceFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Position and colour vertices (16 bytes), 16 per buffer, and 48 indices.
class RenderDeviceStreamsTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        // Format 0x42 is a position (12 bytes) plus a diffuse colour (4). Sixteen such vertices
        // make the buffer 256 bytes long. Both buffers must land in slot 0, which the accessors
        // below rely on.
        ASSERT_EQ(rdCreateVertexBuffer(0x42, 16, true, 0), 0);
        ASSERT_EQ(rdCreateIndexBuffer(48, true), 0);
        ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
        Log().Clear();
    }

    void EmitVertices(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The vertex number goes into x and into the low bits of the colour, so stored bytes
            // can be traced back to their vertex.
            rdEmitFloat3(static_cast<float>(i), 0.0f, 0.0f);
            rdEmitDword(0xFF000000u | static_cast<DWORD>(i));
        }
    }

    // The declared count decides whether the batch fits, and the written count decides what is
    // drawn. Tests pass different numbers to tell the two apart.
    void StreamBatch(D3DPRIMITIVETYPE type, std::uint32_t declared, int written)
    {
        rdBeginPrimitive(type, declared);
        EmitVertices(written);
        rdEndPrimitive(false);
    }

    std::vector<std::string> Calls(std::initializer_list<std::string_view> names) { return Log().Lines(names); }
    const VertexBufferRecord& Vertices() const { return *g_renderDevice.vertexBuffers[0]; }
    const IndexBufferRecord& Indices() const { return *g_renderDevice.indexBuffers[0]; }
    // Reads the memory behind the recorded buffer, so the stored contents can be checked without a
    // lock.
    const std::byte* VertexBytes() { return Vertices().buffer->Store().Bytes().data(); }
};

TEST(RenderDeviceFvf, SizesFromTheFormatBits)
{
    // Each texture set takes two floats unless its two bits from bit 16 up say otherwise: 1 means
    // three floats and 3 means one. For 0x110302 that is 12 for the position, then 12, 8 and 12
    // for the three sets, 44 in total.
    const struct {
        DWORD fvf;
        std::uint32_t size;
    } cases[] = {
        {0x110302, 44}, {0x142, 24}, {0x42, 16},   {0x104, 24},   {0x6, 16},        {0xE, 32},
        {0x1F2, 44},    {0x202, 28}, {0x10202, 32}, {0x30102, 16}, {0x10402, 48},    {0x2 | 0x80, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rdiGetFvfSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST_F(RenderDeviceStreamsTest, BatchesAppendWhileTheyFitAndRestartWithDiscard)
{
    ASSERT_TRUE(rdSetVertexFormat(0x42, -1));
    StreamBatch(D3DPT_TRIANGLELIST, 9, 9);
    StreamBatch(D3DPT_TRIANGLELIST, 7, 6); // exactly fills the declared rest: appends
    StreamBatch(D3DPT_POINTLIST, 2, 2);    // 15 + 2 > 16: restarts
    StreamBatch(D3DPT_POINTLIST, 14, 14);  // 2 + 14 = 16: appends
    // Lock flags 0x1800 are NOOVERWRITE with NOSYSLOCK, and 0x2800 are DISCARD with NOSYSLOCK.
    // Appending promises to leave vertices of earlier draws untouched, while restarting asks for
    // new memory.
    EXPECT_EQ(Calls({"Lock", "DrawPrimitive"}), (std::vector<std::string>{
                                                   "Lock(vb1, 0, 0, 0x1800)",
                                                   "DrawPrimitive(D3DPT_TRIANGLELIST, 0, 3)",
                                                   "Lock(vb1, 0, 0, 0x1800)",
                                                   "DrawPrimitive(D3DPT_TRIANGLELIST, 9, 2)",
                                                   "Lock(vb1, 0, 0, 0x2800)",
                                                   "DrawPrimitive(D3DPT_POINTLIST, 0, 2)",
                                                   "Lock(vb1, 0, 0, 0x1800)",
                                                   "DrawPrimitive(D3DPT_POINTLIST, 2, 14)",
                                               }));
    // The fill level is in bytes: 2 + 14 vertices of 16 bytes since the restart. The statistics
    // run on across it, with 9 + 6 + 2 + 14 = 31 vertices and 3 + 2 + 2 + 14 = 21 primitives.
    EXPECT_EQ(Vertices().used, 256u);
    EXPECT_EQ(g_renderDevice.statistics.frameVertices, 31u);
    EXPECT_EQ(g_renderDevice.statistics.framePrimitives, 21u);
}

TEST_F(RenderDeviceStreamsTest, DrawnCountComesFromWhatWasWritten)
{
    ASSERT_TRUE(rdSetVertexFormat(0x42, -1));
    // Seven vertices make two triangles. The seventh is not drawn but still occupies its place, so
    // the next batch starts at vertex 7.
    StreamBatch(D3DPT_TRIANGLELIST, 12, 7);
    EXPECT_EQ(Calls({"DrawPrimitive"}), (std::vector<std::string>{"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)"}));
    EXPECT_EQ(Vertices().used, 7u * 16);
    float x;
    std::memcpy(&x, VertexBytes() + 6 * 16, 4);
    EXPECT_EQ(x, 6.0f);

    rdBeginPrimitive(D3DPT_TRIANGLESTRIP, 4);
    EmitVertices(1);
    rdEndPrimitive(false);
    EXPECT_EQ(Log().Count("DrawPrimitive"), 1u) << "one strip vertex draws nothing";
    EXPECT_EQ(Vertices().used, 8u * 16);

    // The last batch drew nothing, so repeating it must draw nothing either.
    rdDrawLastBatch();
    EXPECT_EQ(Log().Count("DrawPrimitive"), 1u);
    StreamBatch(D3DPT_LINELIST, 4, 4);
    rdDrawLastBatch();
    // The lines start at vertex 8, after the 7 + 1 vertices already stored. The repeat issues the
    // same draw again, which brings the total to three.
    EXPECT_EQ(Calls({"DrawPrimitive"}).back(), "DrawPrimitive(D3DPT_LINELIST, 8, 2)");
    EXPECT_EQ(Log().Count("DrawPrimitive"), 3u);
}

TEST_F(RenderDeviceStreamsTest, IndexedBatchSetsTheBaseVertexAndRestartsBothBuffers)
{
    // The second argument is the number of indices the index buffer must be able to hold; -1 asks
    // for no index buffer.
    ASSERT_TRUE(rdSetVertexFormat(0x42, 30));
    const std::uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    // Both rounds write the same indices 0 to 3. The second works because SetIndices gets base
    // vertex 4, which shifts them to the vertices just appended, and because its draw starts at
    // index 6.
    for (int round = 0; round < 2; ++round) {
        rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 6);
        EmitVertices(4);
        rdEmitIndices(quad, 6);
        rdEndPrimitive(false);
    }
    // 8 + 4 vertices fit, 12 + 40 indices do not.
    rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 40);
    EmitVertices(4);
    // Adds 1 to the first three indices, so 0, 1, 2 are stored as 1, 2, 3. Three written indices
    // make one triangle, although 40 were declared.
    rdEmitIndicesOffset(quad, 3, 1);
    rdEndPrimitive(false);
    EXPECT_EQ(Calls({"Lock", "SetIndices", "DrawIndexedPrimitive"}),
              (std::vector<std::string>{
                  "Lock(vb1, 0, 0, 0x1800)", "Lock(ib1, 0, 0, 0x1800)", "SetIndices(ib1, 0)",
                  "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)",
                  "Lock(vb1, 0, 0, 0x1800)", "Lock(ib1, 0, 0, 0x1800)", "SetIndices(ib1, 4)",
                  "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 2)",
                  "Lock(vb1, 0, 0, 0x2800)", "Lock(ib1, 0, 0, 0x2800)", "SetIndices(ib1, 0)",
                  "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1)",
              }));
    std::uint16_t written[3];
    std::memcpy(written, Indices().buffer->Store().Bytes().data(), sizeof written);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[2], 3);
    // Index buffers count their fill level in indices, vertex buffers in bytes.
    EXPECT_EQ(Indices().used, 3u);
    EXPECT_EQ(Vertices().used, 4u * 16);
}

TEST_F(RenderDeviceStreamsTest, VertexFormatChoiceAndFailures)
{
    // Slot 1 gets a static buffer of the same format, so a search by format alone would stop at
    // the wrong one. The log numbers buffers from one, so slot 2 appears there as vb3.
    ASSERT_EQ(rdCreateVertexBuffer(0x142, 8, false, 0), 1);
    ASSERT_EQ(rdCreateVertexBuffer(0x142, 8, true, 0), 2);
    ASSERT_TRUE(rdSetVertexFormat(0x142, -1));
    EXPECT_EQ(g_renderDevice.stream.vertexBuffer, 2) << "only dynamic buffers stream";
    EXPECT_EQ(g_renderDevice.stream.indexBuffer, -1);
    EXPECT_EQ(g_renderDevice.stream.stride, 24u);
    EXPECT_EQ(Calls({"SetStreamSource", "SetVertexShader"}),
              (std::vector<std::string>{"SetStreamSource(0, vb3, 24)", "SetVertexShader(0x142)"}));

    // The index buffer holds 48 entries, so 49 cannot be met. The call fails, yet the vertex
    // buffer it had already picked stays selected.
    EXPECT_FALSE(rdSetVertexFormat(0x142, 49));
    EXPECT_EQ(g_renderDevice.stream.vertexBuffer, 2) << "the vertex buffer is chosen first";
    Log().Clear();
    rdBeginPrimitive(D3DPT_POINTLIST, 1);
    rdEmitFloat3(1, 2, 3);
    rdEndPrimitive(false);
    EXPECT_FALSE(rdSetVertexFormat(0x44, -1));
    EXPECT_EQ(g_renderDevice.stream.vertexBuffer, -1);
    rdBeginIndexedPrimitive(D3DPT_POINTLIST, 1, 1);
    rdEmitTriangle(0, 1, 2);
    rdEndPrimitive(false);
    EXPECT_TRUE(Log().Records().empty()) << "nothing streams after a failed choice:\n" << Log().Text();
    EXPECT_EQ(rdVertexWritePointer, nullptr);
}

TEST_F(RenderDeviceStreamsTest, OversizedBatchIsRefusedAndEmitsStopAtTheEnd)
{
    ASSERT_TRUE(rdSetVertexFormat(0x42, 48));
    // Choosing the format logs calls of its own, which would spoil the check for an empty log.
    Log().Clear();
    // Batches of 17 vertices or 49 indices are larger than the whole buffer, so even a restart
    // could not hold them. They are refused before the lock, and the emits that follow write
    // nothing.
    rdBeginPrimitive(D3DPT_POINTLIST, 17);
    EmitVertices(17);
    rdEndPrimitive(false);
    rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 49);
    rdEndPrimitive(false);
    EXPECT_TRUE(Log().Records().empty()) << Log().Text();

    rdBeginPrimitive(D3DPT_POINTLIST, 16);
    // The last four vertices fall past the locked range and are dropped; the first 16 are still
    // drawn.
    EmitVertices(20);
    rdEndPrimitive(false);
    EXPECT_EQ(Calls({"DrawPrimitive"}), (std::vector<std::string>{"DrawPrimitive(D3DPT_POINTLIST, 0, 16)"}));
    EXPECT_EQ(Vertices().used, 256u);
}

TEST_F(RenderDeviceStreamsTest, ReserveBatchSequence)
{
    ASSERT_EQ(rdCreateVertexBuffer(0x44, 1000, true, 0), 1);
    ASSERT_EQ(rdCreateIndexBuffer(3000, true), 1);
    ASSERT_TRUE(rdSetVertexFormat(0x44, 3000));
    rdBeginBatch(D3DPT_TRIANGLELIST, 1000, 3000);
    // The return value is the first vertex of the reserved part, which the caller adds to its
    // indices. The second reservation starts at 600, right behind the first.
    EXPECT_EQ(rdReserveBatch(600, 900), 0);
    EXPECT_EQ(rdReserveBatch(300, 300), 600);
    EXPECT_EQ(Log().Count("DrawIndexedPrimitive"), 0u);
    // The vertex count of the draw comes from how far this pointer moved: 900 vertices of 20 bytes
    // for format 0x44.
    rdVertexWritePointer += 900 * 20; // written directly, as drawing code may
    rdEmitTriangle(0, 1, 2);
    // 900 + 200 exceeds 1000 vertices, so the pending part is drawn, both buffers restart with a
    // discard and numbering begins at 0 again. That leaves 800 vertices and 2990 indices.
    EXPECT_EQ(rdReserveBatch(200, 10), 0);
    EXPECT_EQ(g_renderDevice.stream.remainingVertices, 800u);
    EXPECT_EQ(g_renderDevice.stream.remainingIndices, 2990u);
    EXPECT_EQ(Calls({"DrawIndexedPrimitive"}),
              (std::vector<std::string>{"DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 900, 0, 1)"}));
    EXPECT_EQ(Calls({"Lock"}).back(), "Lock(ib2, 0, 0, 0x2800)");
    EXPECT_EQ(rdReserveBatch(1001, 0), 0) << "larger than the batch";
    EXPECT_EQ(g_renderDevice.stream.remainingVertices, 800u);
    rdEndBatch();
}

TEST_F(RenderDeviceStreamsTest, DiscardAndResetRestartTheStreams)
{
    ASSERT_TRUE(rdSetVertexFormat(0x42, -1));
    StreamBatch(D3DPT_POINTLIST, 4, 4);
    rdDiscardDynamicBuffers();
    // Discarding marks the buffer as full. The next batch then cannot fit, even with a single
    // vertex, and has to take the discarding lock.
    EXPECT_EQ(Vertices().used, 256u);
    StreamBatch(D3DPT_POINTLIST, 1, 1);
    EXPECT_EQ(Calls({"Lock"}).back(), "Lock(vb1, 0, 0, 0x2800)");
    rdEndFrame();

    // The device now reports that it can be reset, and rdBeginFrame performs the reset itself.
    // Fill levels return to 0, so the next draw starts at vertex 0.
    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(rdBeginFrame(-1), kFrameWasReset) << Log().Text();
    EXPECT_EQ(Vertices().used, 0u);
    EXPECT_EQ(Indices().used, 0u);
    ASSERT_TRUE(rdSetVertexFormat(0x42, -1));
    StreamBatch(D3DPT_POINTLIST, 1, 1);
    EXPECT_EQ(Calls({"DrawPrimitive"}).back(), "DrawPrimitive(D3DPT_POINTLIST, 0, 1)");
}

TEST_F(RenderDeviceStreamsTest, ExplicitLocksOfStaticBuffers)
{
    // Without a vertex format the size comes from the explicit stride: 10 * 20 = 200 bytes.
    ASSERT_EQ(rdCreateVertexBuffer(0, 10, false, 20), 1);
    const VertexBufferRecord& r = *g_renderDevice.vertexBuffers[1];
    EXPECT_EQ(r.capacity, 200u);
    EXPECT_EQ(r.fvf, 0u);
    EXPECT_EQ(r.vertexCount, 0u);
    ASSERT_EQ(rdCreateVertexBuffer(0x42, 4, false, 0), 2);
    EXPECT_EQ(Log().Find("CreateVertexBuffer").back()->args[1], "0x8");

    rdLockVertexBuffer(2, 1, 2);
    // Start and count are given in vertices and turned into bytes: vertex 1 begins at byte 16, and
    // two vertices take 32. A static buffer gets neither the discard nor the no-overwrite flag.
    EXPECT_EQ(Calls({"Lock"}).back(), "Lock(vb3, 16, 32, 0x800)");
    const std::uint16_t words[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Writes follow one another from the lock's start. 8 and 16 bytes leave 8 free, so the next 16
    // are refused as a whole and the final 8 fit exactly.
    rdWriteVertexBufferBytes(words, 8, 2);
    EXPECT_EQ(rdGetCurrentVertexCount(), 4u);
    rdWriteVertexBufferBytes(words + 4, 16, 2);
    rdWriteVertexBufferBytes(words, 16, 2); // would pass the end of the 32 locked bytes
    rdWriteVertexBufferBytes(words + 8, 8, 2);
    rdUnlockVertexBuffer();
    EXPECT_EQ(g_renderDevice.vertexBuffers[2]->lockPointer, nullptr);
    EXPECT_EQ(rdVertexWritePointer, nullptr);
    rdWriteVertexBufferBytes(words, 8, 2); // after the unlock
    rdEmitDword(0xDEADBEEF);
    std::vector<std::uint16_t> stored(32);
    std::memcpy(stored.data(), g_renderDevice.vertexBuffers[2]->buffer->Store().Bytes().data(), 64);
    // The first and last eight words belong to vertices 0 and 3, which lie outside the lock and
    // must stay zero. The attempts after the unlock leave no trace either.
    const std::vector<std::uint16_t> expected{0, 0, 0, 0, 0, 0, 0, 0, 1, 2,  3,  4,  5, 6, 7, 8,
                                              9, 10, 11, 12, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(stored, expected);

    rdLockIndexBuffer(0, 4, 8);
    // Indices take two bytes, so index 4 starts at byte 8 and eight of them cover 16.
    EXPECT_EQ(Calls({"Lock"}).back(), "Lock(ib1, 8, 16, 0x800)");
    rdUnlockIndexBuffer();
    EXPECT_EQ(g_renderDevice.indexBuffers[0]->lockPointer, nullptr);
    EXPECT_EQ(g_renderDevice.stream.indexWrite, nullptr);
    rdReleaseVertexBuffer(1);
    EXPECT_EQ(g_renderDevice.vertexBuffers[1], nullptr);
    // Slot 2 is still in use, so the new buffer fills the gap instead of going to the end.
    EXPECT_EQ(rdCreateVertexBuffer(0x42, 4, false, 0), 1) << "the lowest free slot";
}

TEST_F(RenderDeviceStreamsTest, SoftwareDeviceBuffersAndFullTables)
{
    // SetUp opened its device with the default processing, so this test replaces it and clears the
    // layer's state, including the buffer tables.
    rdShutdown();
    g_renderDevice = RenderDeviceState{};
    ASSERT_TRUE(OpenWindowed(24, 8, D3DCREATE_MIXED_VERTEXPROCESSING));
    Log().Clear();
    ASSERT_EQ(rdCreateIndexBuffer(6, false), 0);
    // 0x18 is WRITEONLY (0x8) with SOFTWAREPROCESSING (0x10), the latter added because the device
    // is mixed.
    EXPECT_EQ(Log().Find("CreateIndexBuffer")[0]->args[1], "0x18");
    for (int slot = 1; slot < kMaxIndexBuffers; ++slot)
        ASSERT_EQ(rdCreateIndexBuffer(6, true), slot);
    // With the slots all taken, creation reports -1 and does not replace an existing buffer.
    EXPECT_EQ(rdCreateIndexBuffer(6, true), -1);
    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(rdCreateVertexBuffer(0x42, 4, true, 0), -1);
    // A creation that the device refuses must leave its slot empty.
    EXPECT_EQ(g_renderDevice.vertexBuffers[0], nullptr);
}

} // namespace
