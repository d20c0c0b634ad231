/*
 * Turns Direct3D 8's fixed-function state into GLSL source. MakeFixedFunctionKey gathers the
 * states that alter the text, and the two shader functions build their source from that key alone,
 * so equal keys give equal shaders. The vertex shader writes vDiffuse, vSpecular and one vTex per
 * stage; the fragment shader reads them by the same names and folds the stages into `current`.
 * Both must therefore come from the same key. The reported operation caps are derived from the
 * formulas that the fragment shader uses.
 */
#include "platform/d3d8/FixedFunction.h"

#include <functional>

namespace {
// Indexed by the two-bit size code of a coordinate set. Code 0 means two coordinates, not one.
// FvfVertexSize keeps the same sizes in bytes, and the two tables must agree.
constexpr DWORD kCoordSize[4] = {2, 3, 4, 1};

DWORD StageState(const DeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return state.stageStates[stage][type];
}

DWORD TexCoordSets(DWORD fvf)
{
    return (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
}

// Size codes start at bit 16, two bits per set: set 1 is read from bits 18 and 19.
DWORD TexCoordSize(DWORD fvf, DWORD set)
{
    return kCoordSize[(fvf >> (16 + 2 * set)) & 3];
}

bool Rhw(DWORD fvf)
{
    return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
}

std::string N(DWORD value)
{
    return std::to_string(value);
}

// A set of n coordinates as D3D feeds it to the texture transform: the
// component after the last one is 1, the rest 0.
std::string ExtendedCoords(DWORD set, DWORD size)
{
    std::string a = "aTex" + N(set);
    switch (size) {
    case 1: return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + a + ".xyz, 1.0)";
    default: return a;
    }
}

// The high word of the index picks a generated coordinate, in which case the set number in the low
// word is ignored. The text refers to `eye` and `eyeNormal`, so it may be used only after the
// vertex shader has declared them.
std::string StageCoords(const FixedFunctionKey& key, DWORD s)
{
    const FixedFunctionStage& stage = key.stages[s];
    DWORD set = stage.texCoordIndex & 0xFFFF;
    switch (stage.texCoordIndex & 0xFFFF0000) {
    case D3DTSS_TCI_CAMERASPACEPOSITION: return "vec4(eye.xyz, 1.0)";
    case D3DTSS_TCI_CAMERASPACENORMAL: return "vec4(eyeNormal, 1.0)";
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: return "vec4(reflect(normalize(eye.xyz), eyeNormal), 1.0)";
    default: break;
    }
    // A set that the vertex format lacks has no aTex input declared, and naming it would keep the
    // shader from compiling.
    if (set >= TexCoordSets(key.fvf))
        return "vec4(0.0, 0.0, 0.0, 1.0)";
    return ExtendedCoords(set, TexCoordSize(key.fvf, set));
}

// Builds the text of one argument. The source is chosen first, then alpha replication, then the
// complement, so a texture with both flags becomes (vec4(1.0) - vec4(tex.a)). At stage 0 no stage
// has run yet, hence CURRENT is the diffuse colour.
std::string Arg(DWORD arg, DWORD stage)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "vDiffuse"; break;
    case D3DTA_CURRENT: v = stage == 0 ? "vDiffuse" : "current"; break;
    case D3DTA_TEXTURE: v = "tex"; break;
    case D3DTA_TFACTOR: v = "uTextureFactor"; break;
    case D3DTA_SPECULAR: v = "vSpecular"; break;
    case D3DTA_TEMP: v = "temp"; break;
    default: v = "vec4(0.0)"; break;
    }
    if (arg & D3DTA_ALPHAREPLICATE)
        v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT)
        v = "(vec4(1.0) - " + v + ")";
    return v;
}

// One operation on (vec4) arguments a0, a1, a2 giving a vec4, or empty for
// an operation the emulation does not draw.
std::string Formula(DWORD op, DWORD stage)
{
    // An empty result matters to two callers: Op falls back to modulate, and
    // FixedFunctionTextureOpCaps leaves the operation out. Adding a formula here thus also reports
    // it as supported. In the blends, mix(a2, a1, f) is a1 * f + a2 * (1 - f).
    std::string current = stage == 0 ? "vDiffuse" : "current";
    switch (op) {
    case D3DTOP_SELECTARG1: return "a1";
    case D3DTOP_SELECTARG2: return "a2";
    case D3DTOP_MODULATE: return "a1 * a2";
    case D3DTOP_MODULATE2X: return "a1 * a2 * 2.0";
    case D3DTOP_MODULATE4X: return "a1 * a2 * 4.0";
    case D3DTOP_ADD: return "a1 + a2";
    case D3DTOP_ADDSIGNED: return "a1 + a2 - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(a1 + a2 - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return "a1 - a2";
    case D3DTOP_ADDSMOOTH: return "a1 + a2 - a1 * a2";
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(a2, a1, vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(a2, a1, tex.a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(a2, a1, uTextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return "a1 + a2 * (1.0 - tex.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(a2, a1, " + current + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "a1 + a1.a * a2";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "a1 * a2 + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - a1.a) * a2 + a1";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - a1) * a2 + a1.a";
    // Maps 0..1 to -1..1 before the product: two arguments of (0.5, 0.5, 1.0) give 1. The result
    // fills all four components.
    case D3DTOP_DOTPRODUCT3: return "vec4(dot((a1.rgb - 0.5) * 2.0, (a2.rgb - 0.5) * 2.0))";
    case D3DTOP_MULTIPLYADD: return "a0 + a1 * a2";
    case D3DTOP_LERP: return "mix(a2, a1, a0)";
    default: return {};
    }
}

std::string Op(DWORD op, DWORD stage)
{
    std::string formula = Formula(op, stage);
    return formula.empty() ? "a1 * a2" : formula; // bump mapping and premodulation: modulate
}

std::string Sampler(StageTexture texture)
{
    switch (texture) {
    case StageTexture::Cube: return "samplerCube";
    case StageTexture::Volume: return "sampler3D";
    default: return "sampler2D";
    }
}

std::string Lookup(const FixedFunctionStage& stage, DWORD s)
{
    std::string t = "vTex" + N(s);
    DWORD count = stage.transformFlags & 0xFF;
    // The divisor is the last component that the count covers: a count of 3 on stage 0 gives
    // (vTex0 / vTex0[2]). The lower bound keeps count - 1 from wrapping below zero.
    if ((stage.transformFlags & D3DTTFF_PROJECTED) && count >= 2)
        t = "(" + t + " / " + t + "[" + N(count - 1) + "])";
    // The coordinate's size has to suit the type chosen by Sampler: two components for sampler2D,
    // three for cube and volume textures.
    std::string coords = stage.texture == StageTexture::Flat ? t + ".xy" : t + ".xyz";
    return "texture(uTexture" + N(s) + ", " + coords + ")";
}

// Alpha is rounded to a whole number from 0 to 255, the scale of uAlphaRef, so that the equality
// tests work: 0.502 becomes floor(128.01 + 0.5) = 128. A function of 0, the key's mark for a
// disabled test, emits nothing.
std::string AlphaTest(DWORD func)
{
    const char* pass = nullptr;
    switch (func) {
    case D3DCMP_NEVER: pass = "false"; break;
    case D3DCMP_LESS: pass = "a < uAlphaRef"; break;
    case D3DCMP_EQUAL: pass = "a == uAlphaRef"; break;
    case D3DCMP_LESSEQUAL: pass = "a <= uAlphaRef"; break;
    case D3DCMP_GREATER: pass = "a > uAlphaRef"; break;
    case D3DCMP_NOTEQUAL: pass = "a != uAlphaRef"; break;
    case D3DCMP_GREATEREQUAL: pass = "a >= uAlphaRef"; break;
    default: return "";
    }
    return "    float a = floor(current.a * 255.0 + 0.5);\n    if (!(" + std::string(pass) + ")) discard;\n";
}
}

DWORD FixedFunctionTextureOpCaps()
{
    DWORD caps = D3DTEXOPCAPS_DISABLE; // ends the cascade
    // Operation numbers start at 1, so operation n owns bit n - 1. The stage passed to Formula
    // affects just the wording, not whether a formula exists.
    for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op)
        if (!Formula(op, 0).empty())
            caps |= 1u << (op - 1);
    return caps;
}

size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const
{
    // Keys that collide here are still told apart by operator==. A field that takes part in the
    // comparison may be missing from the hash, but not the other way round.
    size_t h = std::hash<DWORD>{}(key.fvf) ^ (key.stageCount << 8) ^ (key.alphaFunc << 12) ^ (key.flatShading << 16) ^
        (key.specular << 17);
    for (const FixedFunctionStage& s : key.stages)
        for (DWORD v : {s.colourOp, s.colourArg0, s.colourArg1, s.colourArg2, s.alphaOp, s.alphaArg0, s.alphaArg1,
                        s.alphaArg2, static_cast<DWORD>(s.texture), s.texCoordIndex, s.transformFlags})
            h = h * 31 + v;
    return h;
}

FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, DWORD fvf,
                                      const std::array<StageTexture, kTextureStages>& textures, DWORD stageCount)
{
    // Stages from stageCount on keep their default values, so a state change in a stage that is
    // not processed gives the same key. stageCount must not exceed kTextureStages.
    FixedFunctionKey key;
    key.fvf = fvf;
    key.stageCount = stageCount;
    // With the test off the function is stored as 0; otherwise changing an ALPHAFUNC that has no
    // effect would produce another key.
    key.alphaFunc = state.renderStates[D3DRS_ALPHATESTENABLE] ? state.renderStates[D3DRS_ALPHAFUNC] : 0;
    key.flatShading = state.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    // Without a specular colour in the vertex format vSpecular is zero and adding it would change
    // nothing, so the key drops the flag.
    key.specular = state.renderStates[D3DRS_SPECULARENABLE] && (fvf & D3DFVF_SPECULAR);
    for (DWORD s = 0; s < stageCount; ++s) {
        FixedFunctionStage& k = key.stages[s];
        k.colourOp = StageState(state, s, D3DTSS_COLOROP);
        k.colourArg0 = StageState(state, s, D3DTSS_COLORARG0);
        k.colourArg1 = StageState(state, s, D3DTSS_COLORARG1);
        k.colourArg2 = StageState(state, s, D3DTSS_COLORARG2);
        k.alphaOp = StageState(state, s, D3DTSS_ALPHAOP);
        k.alphaArg0 = StageState(state, s, D3DTSS_ALPHAARG0);
        k.alphaArg1 = StageState(state, s, D3DTSS_ALPHAARG1);
        k.alphaArg2 = StageState(state, s, D3DTSS_ALPHAARG2);
        k.texture = textures[s];
        k.texCoordIndex = StageState(state, s, D3DTSS_TEXCOORDINDEX);
        k.transformFlags = StageState(state, s, D3DTSS_TEXTURETRANSFORMFLAGS);
    }
    return key;
}

std::string FixedFunctionVertexShader(const FixedFunctionKey& key)
{
    // The fragment shader takes the same qualifier from the key, which keeps the declarations of
    // the two stages in agreement.
    std::string flat = key.flatShading ? "flat " : "";
    std::string src = "#version 330 core\n";
    src += "layout(location = 0) in vec4 aPosition;\n";
    src += "layout(location = 1) in vec3 aNormal;\n";
    src += "layout(location = 2) in vec4 aDiffuse;\n";
    src += "layout(location = 3) in vec4 aSpecular;\n";
    // The count field of the vertex format is four bits wide and can exceed 8, hence the second
    // bound.
    for (DWORD set = 0; set < TexCoordSets(key.fvf) && set < 8; ++set)
        src += "layout(location = " + N(kFirstTexCoordAttribute + set) + ") in vec4 aTex" + N(set) + ";\n";
    src += "uniform mat4 uWorldView;\nuniform mat4 uProjection;\nuniform vec4 uViewport;\n";
    src += "uniform mat4 uTexMatrix[8];\n";
    src += flat + "out vec4 vDiffuse;\n" + flat + "out vec4 vSpecular;\n";
    for (DWORD s = 0; s < key.stageCount; ++s)
        src += "out vec4 vTex" + N(s) + ";\n";
    src += "void main()\n{\n";
    if (Rhw(key.fvf)) {
        // Pixels with D3D's centres on whole numbers; rows from the top, which
        // is GL's bottom: every surface is rendered upside down.
        src += "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n";
        // In a viewport of 640 x 480 at the origin, x = 319.5 gives (319.5 + 0.5) / 640 * 2 - 1 =
        // 0, the middle.
        src += "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n";
        // Multiplying by w cancels the division by w that GL performs later, while w itself
        // remains available for perspective-correct interpolation.
        src += "    gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);\n";
        src += "    vec4 eye = vec4(aPosition.xyz, 1.0);\n    vec3 eyeNormal = vec3(0.0, 0.0, 1.0);\n";
    } else {
        src += "    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n";
        src += std::string("    vec3 eyeNormal = ") +
            ((key.fvf & D3DFVF_NORMAL) ? "normalize(mat3(uWorldView) * aNormal);\n" : "vec3(0.0, 0.0, 1.0);\n");
        src += "    vec4 clip = uProjection * eye;\n";
        // y negated (upside down), then half a pixel towards the bottom
        // right (D3D's pixel centres), depth 0..w mapped onto GL's -w..w.
        src += "    clip.y = -clip.y;\n";
        // Clip space is two units across the viewport, so half a pixel is 1 / width; the factor
        // clip.w is there because the division by w comes later.
        src += "    clip.xy += clip.w / uViewport.zw;\n";
        src += "    gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);\n";
    }
    // A missing diffuse colour counts as opaque white and a missing specular one as zero, the
    // neutral values for modulating and adding.
    src += std::string("    vDiffuse = ") + ((key.fvf & D3DFVF_DIFFUSE) ? "aDiffuse" : "vec4(1.0)") + ";\n";
    src += std::string("    vSpecular = ") + ((key.fvf & D3DFVF_SPECULAR) ? "aSpecular" : "vec4(0.0)") + ";\n";
    for (DWORD s = 0; s < key.stageCount; ++s) {
        const FixedFunctionStage& stage = key.stages[s];
        std::string coords = StageCoords(key, s);
        // A count of 0 means the stage's matrix is not applied, whatever uTexMatrix holds.
        if (stage.transformFlags & 0xFF)
            coords = "uTexMatrix[" + N(s) + "] * " + coords;
        src += "    vTex" + N(s) + " = " + coords + ";\n";
    }
    return src + "}\n";
}

std::string FixedFunctionFragmentShader(const FixedFunctionKey& key)
{
    std::string flat = key.flatShading ? "flat " : "";
    std::string src = "#version 330 core\n";
    src += flat + "in vec4 vDiffuse;\n" + flat + "in vec4 vSpecular;\n";
    for (DWORD s = 0; s < key.stageCount; ++s) {
        src += "in vec4 vTex" + N(s) + ";\n";
        if (key.stages[s].texture != StageTexture::None)
            src += "uniform " + Sampler(key.stages[s].texture) + " uTexture" + N(s) + ";\n";
    }
    src += "uniform vec4 uTextureFactor;\nuniform float uAlphaRef;\nout vec4 fragColour;\n";
    src += "void main()\n{\n    vec4 current = vDiffuse;\n    vec4 temp = vec4(0.0);\n    vec4 tex;\n";
    src += "    vec4 a0, a1, a2, c;\n";
    for (DWORD s = 0; s < key.stageCount; ++s) {
        const FixedFunctionStage& k = key.stages[s];
        src += "    // stage " + N(s) + "\n";
        // A stage without a texture has no sampler declared and reads opaque white, so modulating
        // by it changes nothing.
        src += "    tex = " + (k.texture != StageTexture::None ? Lookup(k, s) : std::string("vec4(1.0)")) + ";\n";
        src += "    a0 = " + Arg(k.colourArg0, s) + "; a1 = " + Arg(k.colourArg1, s) + "; a2 = " +
            Arg(k.colourArg2, s) + ";\n";
        // Results are collected in `c`, because the alpha operation may still read `current` as
        // the previous stage left it.
        src += "    c.rgb = (" + Op(k.colourOp, s) + ").rgb;\n";
        // The dot product supplies alpha as well, and the stage's own alpha operation is skipped.
        if (k.colourOp == D3DTOP_DOTPRODUCT3) {
            src += "    c.a = c.r;\n";
        } else if (k.alphaOp == D3DTOP_DISABLE) {
            src += "    c.a = " + std::string(s == 0 ? "vDiffuse" : "current") + ".a;\n";
        } else {
            src += "    a0 = " + Arg(k.alphaArg0, s) + "; a1 = " + Arg(k.alphaArg1, s) + "; a2 = " +
                Arg(k.alphaArg2, s) + ";\n";
            src += "    c.a = (" + Op(k.alphaOp, s) + ").a;\n";
        }
        // Clamps after each stage, so an overflow does not carry into the next one: 0.8 * 0.9 * 2
        // = 1.44 continues as 1.
        src += "    current = clamp(c, 0.0, 1.0);\n";
    }
    // Added after the last stage and to the colour alone; the alpha test below sees the alpha that
    // the stages produced.
    if (key.specular)
        src += "    current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    src += AlphaTest(key.alphaFunc);
    return src + "    fragColour = current;\n}\n";
}
