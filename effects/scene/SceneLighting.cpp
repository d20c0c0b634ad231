/*
 * Computes vertex lighting on the CPU for one draw record. LightRecord sums a diffuse term and a
 * constant base per vertex, adds a half-vector highlight in a separate array when the material has
 * one, and packs both into the renderer's scratch buffers. It then leaves the batch pointing into
 * those buffers, which is how the colours reach the vertex writers.
 */
#include "effects/scene/SceneRenderer.h"

#include "render/Material.h"

#include <cmath>

namespace {

struct Rgb {
    float red, green, blue;
};

// Limits only the upper end, which keeps each channel within the 8 bits Pack gives it; the lower
// end relies on inputs that are not negative.
Rgb Saturate(Rgb c)
{
    return {c.red > 1.0f ? 1.0f : c.red, c.green > 1.0f ? 1.0f : c.green, c.blue > 1.0f ? 1.0f : c.blue};
}

// 0x00RRGGBB, each channel truncated.
std::uint32_t Pack(Rgb c)
{
    return static_cast<std::uint32_t>(static_cast<int>(c.red * 255)) << 16 |
           static_cast<std::uint32_t>(static_cast<int>(c.green * 255)) << 8 |
           static_cast<std::uint32_t>(static_cast<int>(c.blue * 255));
}

// n.h multiplied into 1.0 `power` times.
float RaiseToPower(float value, int power)
{
    // A power of 0 or less skips the loop and gives 1.
    float result = 1.0f;
    for (int i = 0; i < power; ++i)
        result *= value;
    return result;
}

} // namespace

// One point light with linear attenuation, the ambient colour and the
// material's self-illumination, per vertex into the colour buffers from
// `first` on (they hold the record).
void SceneRenderer::LightRecord(const DrawRecord& record, std::size_t first)
{
    const Material& m = *record.material;
    GeometryBatch& batch = *record.batch;
    // The batch keeps these pointers, so the buffers must already hold first + vertexCount entries
    // and must not be resized while the batch is in use.
    std::uint32_t* colours = colourBuffer.data() + first;
    std::uint32_t* speculars = specularBuffer.data() + first;
    ColorValue self;
    m.GetSelfIllumination(&self);
    const float ambient = m.GetAmbientIntensity();
    const Rgb base = Saturate({self.red + ambientColour.red * ambient, self.green + ambientColour.green * ambient,
                               self.blue + ambientColour.blue * ambient});
    const float specularIntensity = m.GetSpecularIntensity();
    const bool specularOn = specularIntensity != 0.0f;
    // The fraction is dropped, so a power of 12.9 acts as 12.
    const int power = static_cast<int>(m.GetSpecularPower());
    batch.colours[record.part] = colours;
    if (specularOn)
        batch.specularColours[record.part] = speculars;

    const Vector3* positions = batch.positions[record.part];
    const Vector3* normals = batch.normals[record.part];
    const Vector3 eye = camera->position;
    // Comparing squares spares the square root for vertices out of range.
    const float rangeSquared = lightRange * lightRange;
    for (int v = 0; v < record.vertexCount; ++v) {
        const Vector3& p = positions[v];
        const Vector3& n = normals[v];
        Rgb diffuse{0, 0, 0};
        Rgb specular{0, 0, 0};
        const Vector3 d = lightPosition - p;
        const float q = Vec3Dot(d, d);
        // Beyond the range, or at the light itself where there is no direction: unlit.
        if (q <= rangeSquared && q != 0.0f) {
            const float distance = std::sqrt(q);
            const Vector3 l = d / distance;
            const float nl = Vec3Dot(l, n);
            // A surface facing away from the light gets no highlight either, as the specular part
            // is nested here.
            if (nl > 0.0f) {
                // Falls from 1 at the light to 0 at the range: at distance 4096 with range 16384
                // it is 0.75.
                const float att = 1.0f - distance / lightRange;
                const float f = att * nl;
                diffuse = {lightColour.red * f, lightColour.green * f, lightColour.blue * f};
                if (specularOn) {
                    Vector3 toEye = eye - p;
                    Vector3Normalize(toEye, toEye);
                    Vector3 h = toEye + l;
                    Vector3Normalize(h, h);
                    const float nh = Vec3Dot(h, n);
                    if (nh > 0.0f) {
                        const float s = RaiseToPower(nh, power) * specularIntensity * att;
                        specular = {lightColour.red * s, lightColour.green * s, lightColour.blue * s};
                    }
                }
            }
        }
        // Written for unlit vertices too, as 0, so no value from an earlier record remains.
        if (specularOn)
            speculars[v] = Pack(Saturate(specular));
        colours[v] = Pack(Saturate({diffuse.red + base.red, diffuse.green + base.green, diffuse.blue + base.blue}));
    }
}
