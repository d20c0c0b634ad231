/*
 * Checks the vertex colours and specular colours that the renderer computes on the CPU for one
 * light, ambient light and self-illumination. Each case puts a single vertex through
 * RenderDrawList and reads entry 0 of the renderer's colour and specular buffers. The renderer
 * stays open across the cases, so each one sets the light, camera, material and buffer contents
 * anew.
 */
#include "effects/scene/tests/SceneFixture.h"

#include <string>

namespace {

TEST_F(SceneRendererTest, VertexColoursFromOneLightAmbientAndSelfIllumination)
{
    Open();
    // Fills the buffers before a case runs. Finding it afterwards proves that the renderer left
    // the entry alone, which a zero could not, as 0 is also a valid specular result.
    constexpr std::uint32_t kUnwritten = 0xDEADBEEF;
    // Channels add up and are cut, not rounded, to a byte. At half the range the light gives 0.5
    // and ambient 0.1: 0.6 x 255 = 153 = 0x99. With the light off, red is 1.0 x 0.5 + 0.2 = 0.7,
    // and 178.5 becomes 0xB2. A vertex at the light has no direction to it and must still get a
    // plain ambient colour.
    const struct {
        const char* what;
        Vector3 vertex, normal, light;
        float lightLevel, range, ambient;
        Vector3 camera;
        Vector3 self;
        float ambientIntensity, specularIntensity, specularPower;
        std::uint32_t colour, specular;
    } cases[] = {
        {"exactly at range: attenuation 0", {0, 0, 10}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0.1f, {0, 0, -64}, {0, 0, 0},
         1, 1, 4, 0x191919, 0x000000},
        {"beyond range", {0, 0, 10.5f}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0.1f, {0, 0, -64}, {0, 0, 0}, 1, 1, 4,
         0x191919, 0x000000},
        {"half the range, facing the light", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0.1f, {0, 0, 5}, {0, 0, 0},
         1, 0, 4, 0x999999, kUnwritten},
        {"back-facing: no specular either", {0, 0, 5}, {0, 0, 1}, {0, 0, 0}, 1, 10, 0.1f, {0, 0, 0}, {0, 0, 0}, 1,
         1, 4, 0x191919, 0x000000},
        // n.h = cos 30 degrees: 0.866^16 x 0.5 x 255 = 12.8.
        {"specular power 16", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0, {8.660254f, 0, 0}, {0, 0, 0}, 1, 1, 16,
         0x7F7F7F, 0x0C0C0C},
        {"specular power 8", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0, {8.660254f, 0, 0}, {0, 0, 0}, 1, 1, 8,
         0x7F7F7F, 0x282828},
        {"specular intensity 0 writes no specular", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0, {0, 0, 0},
         {0, 0, 0}, 1, 0, 16, 0x7F7F7F, kUnwritten},
        {"white self-illumination clamps", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 10, 0.1f, {0, 0, 0}, {1, 1, 1}, 1,
         0, 4, 0xFFFFFF, kUnwritten},
        {"light off, ambient 1.0", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 0, 10, 1.0f, {0, 0, 0}, {0.2f, 0.4f, 0}, 0.5f,
         0, 4, 0xB2E57F, kUnwritten},
        {"vertex at the light: base colour only", {1, 2, 3}, {0, 0, -1}, {1, 2, 3}, 1, 10, 0.1f, {0, 0, 0},
         {0, 0, 0}, 1, 1, 4, 0x191919, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the order left by the case before, so that order[0] below is the record this
        // case adds.
        renderer->orderCount = 0;
        TestPart part;
        // One vertex and no faces are enough, since the colours are computed for vertices and the
        // checks read the buffers, not a draw.
        part.positions = {c.vertex};
        part.normals = {c.normal};
        part.texCoords = {{0, 0}};
        part.secondTexCoords = {{0, 0}};
        Material& m = NewMaterial();
        m.properties.selfIllumination.red = c.self.x;
        m.properties.selfIllumination.green = c.self.y;
        m.properties.selfIllumination.blue = c.self.z;
        m.properties.ambientIntensity = c.ambientIntensity;
        m.properties.specularIntensity = c.specularIntensity;
        m.properties.specularPower = c.specularPower;
        AddRecord(part, m);
        renderer->lightPosition = c.light;
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = c.lightLevel;
        renderer->lightRange = c.range;
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = c.ambient;
        // The camera position is the eye of the specular term. From (8.66, 0, 0) the vertex at (0,
        // 0, 5) is seen 60 degrees off its normal, which puts the half vector at 30.
        renderer->camera->position = c.camera;
        renderer->colourBuffer[0] = kUnwritten;
        renderer->specularBuffer[0] = kUnwritten;
        BeginFrame();
        renderer->RenderDrawList();
        EXPECT_EQ(renderer->colourBuffer[0], c.colour) << std::hex << renderer->colourBuffer[0];
        EXPECT_EQ(renderer->specularBuffer[0], c.specular) << std::hex << renderer->specularBuffer[0];
        const GeometryBatch& batch = *renderer->records[renderer->order[0]].batch;
        EXPECT_EQ(batch.GetColours(0), renderer->colourBuffer.data());
        // The batch points into the renderer's own buffers rather than holding a copy, and has no
        // specular stream when the intensity is 0.
        EXPECT_EQ(batch.GetSpecularColours(0), c.specularIntensity != 0 ? renderer->specularBuffer.data() : nullptr);
    }
}

} // namespace
