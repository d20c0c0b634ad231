#include "effects/scene/tests/gl/SceneGLFixture.h"

#include <cmath>

namespace {

// Faces +x, -x, +y, -y, +z, -z.
constexpr D3DCOLOR kFaces[6] = {0xC80000, 0x00C800, 0x0000C8, 0xC8C800, 0xC800C8, 0x646464};

// A black square that reflects the cube map through a white gloss map; the
// light is off and the ambient light 1.0, so the lit colour is the ambient
// intensity.
class ReflectionGLTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 0.0f;
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 1.0f;
        cube = SolidCubeMap(kFaces);
        white = SolidTexture(255, 255, 255);
        black = SolidTexture(0, 0, 0);
    }

    Material& Reflecting(float intensity, bool lightReflection, float ambient)
    {
        Material& m = NewMaterial(black);
        m.reflectionTexture = cube;
        m.glossTexture = white;
        m.properties.reflectionIntensity = intensity;
        m.properties.lightReflection = lightReflection;
        m.properties.ambientIntensity = ambient;
        return m;
    }

    void Draw(TestPart& part, Material& material)
    {
        BeginFrame();
        AddRecord(part, material);
        renderer->RenderDrawList();
        EndSceneFrame();
    }

    TextureHandle cube = -1, white = -1, black = -1;
};

D3DCOLOR Scaled(D3DCOLOR colour, float factor)
{
    return Rgb(static_cast<float>(colour >> 16 & 0xFF) * factor, static_cast<float>(colour >> 8 & 0xFF) * factor,
               static_cast<float>(colour & 0xFF) * factor);
}

// Seen head-on the square reflects what lies behind the camera (-z); turned
// normals send the reflection to the side and up.
TEST_F(ReflectionGLTest, TheCubeMapIsLookedUpAlongTheReflectedView)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 normal;
        int face;
    } cases[] = {
        {"head-on", {0, 0, -1}, 5},
        {"turned left", {-s, 0, -s}, 1},
        {"turned right", {s, 0, -s}, 0},
        {"turned up", {0, s, -s}, 2},
        {"turned down", {0, -s, -s}, 3},
    };
    Material& material = Reflecting(0.5f, false, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPart square = FacingSquare(0, 0, 0, 8);
        square.normals.assign(4, c.normal);
        renderer->orderCount = 0;
        Draw(square, material);
        const D3DCOLOR expected = Scaled(kFaces[c.face], 127.0f / 255.0f);
        EXPECT_TRUE(NearColour(PixelAt({0, 0, 0}), expected, 3));
        EXPECT_TRUE(NearColour(PixelAt({-5, 5, 0}), expected, 3));
    }
}

// Drawn into the reflection target and laid back over the frame through
// the screen projection, modulated by the lit colour; off the centre, so a
// turned or shifted lookup would miss.
TEST_F(ReflectionGLTest, TheLightReflectionFollowsTheScreenAndTheLitColour)
{
    Material& material = Reflecting(1.0f, true, 0.5f);
    TestPart square = FacingSquare(-18, 14, 0, 6);
    Draw(square, material);
    const D3DCOLOR expected = Scaled(kFaces[5], 127.0f / 255.0f);
    for (const Vector3& probe : {Vector3{-18, 14, 0}, Vector3{-22, 18, 0}, Vector3{-14, 10, 0}})
        EXPECT_TRUE(NearColour(PixelAt(probe), expected, 3)) << probe.x << ", " << probe.y;
    EXPECT_TRUE(NearColour(PixelAt({18, -14, 0}), 0x00FFFF)) << "the clear colour where nothing is drawn";
}

} // namespace
