/*
 * Turns a material record back into file text, putting modelled values and kept lines together.
 * The order is prelude, earlier sections, the basic section, later sections, and last the
 * procedural section with its stages. Values come from the record in a fixed format, while kept
 * lines go back at their anchors in the reader's wording. A stage's texture line is the delicate
 * part: it is either built from the stage or left as the file had it, depending on whether the
 * textures were edited. Writing also changes the record, as names are lowered in place.
 */
#include "editor/materials/MaterialText.h"

#include "editor/materials/MaterialRecord.h"
#include "editor/materials/ShaderFunctions.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/TextNumbers.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr const char* kEnd = "\r\n";

// "%0.Nf" in the C locale; infinities become the largest float, NaN 0.
std::string Fixed(float value, int decimals)
{
    if (std::isnan(value))
        value = 0.0f;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return FixedText(value, decimals);
}

// A name as a token the text reader gives back whole: quoted when it holds
// a separator or begins with a quote or a blank.
std::string Token(const std::string& text)
{
    const bool plain = text.find_first_of(",=;") == std::string::npos &&
                       (text.empty() || (text.find_first_of("\"'( \t") != 0 && text.back() != ' ' && text.back() != '\t'));
    if (plain)
        return text;
    // Takes the first pair whose closing character is not in the text: a,b becomes "a,b", and a
    // name that already holds a double quote goes into single quotes.
    for (const char* quotes : {"\"\"", "''", "()"})
        if (text.find(quotes[1]) == std::string::npos)
            return quotes[0] + text + quotes[1];
    return text;
}

// A line as the reader gives it back: white space at its end, which the
// reader would cut, is kept by a NUL after it.
std::string Kept(const std::string& text)
{
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        return text + '\0';
    return text;
}

const char* Flag(std::int32_t on)
{
    return on ? "TRUE" : "FALSE";
}

void LowerCase(std::string& text)
{
    text = FoldCase(text);
}

void WriteLines(std::string& out, const std::vector<KeptLine>& lines, bool outside, const char* indent)
{
    // Callers run this twice, for the lines inside the braces and then for those after them. The
    // place of a texture line is left out, as WriteKeptAt deals with it.
    for (const KeptLine& line : lines)
        if (line.outside == outside && !line.isTextureLine)
            out += indent + Kept(line.text) + kEnd;
}

void WriteSection(std::string& out, const KeptSection& section, const char* indent)
{
    out += std::string(indent) + "#" + Kept(section.name) + kEnd + indent + "{" + kEnd;
    // Lines stand one tab deeper than their heading: one tab for a top section, two for an extra
    // stage.
    WriteLines(out, section.lines, false, indent[0] ? "\t\t" : "\t");
    out += std::string(indent) + "}" + kEnd;
    WriteLines(out, section.lines, true, indent);
}

void WriteBasic(std::string& out, MaterialRecord& r, bool proceduralDiffuse)
{
    // The LAYERED_TERRAIN name keeps its case, whichever way it is spelled.
    for (TextureEntry& map : r.maps)
        if (!EqualsNoCase(map.name, "LAYERED_TERRAIN"))
            LowerCase(map.name);
    char colour[64];
    std::snprintf(colour, sizeof colour, "%d, %d, %d", r.selfIllumination[0], r.selfIllumination[1],
                  r.selfIllumination[2]);
    out += std::string("#Basic Material Properties") + kEnd + "{" + kEnd;
    out += "\tAMBIENT_INTENSITY = " + Fixed(r.ambientIntensity, 2) + ";" + kEnd;
    out += std::string("\tSELF_ILLUMINATION = ") + colour + ";" + kEnd;
    out += std::string("\tLIGHT_ILLUMINATION = ") + Flag(r.lightIllumination) + ";" + kEnd;
    // The record's own diffuse name is not written here but stays in the record, and ReadMaps
    // keeps it on the next read.
    out += "\tDIFFUSE_MAP = " + (proceduralDiffuse ? std::string("PROCEDURAL_SHADER") : Token(r.maps[kMapDiffuse].name)) +
           ";" + kEnd;
    out += "\tBUMP_MAP = " + Token(r.maps[kMapBump].name) + ";" + kEnd;
    out += "\tBUMP_SCALE = " + Fixed(r.bumpScale, 2) + ";" + kEnd;
    out += "\tSPECULAR_INTENSITY  = " + Fixed(r.specularIntensity, 2) + ";" + kEnd;
    out += "\tSPECULAR_POWER = " + Fixed(r.specularPower, 2) + ";" + kEnd;
    out += "\tGLOSS_MAP = " + Token(r.maps[kMapGloss].name) + ";" + kEnd;
    out += "\tREFLECTION_MAP = " + Token(r.maps[kMapReflection].name) + ";" + kEnd;
    out += "\tREFLECTION_INTENSITY = " + Fixed(r.reflectionIntensity, 2) + ";" + kEnd;
    out += std::string("\tLIGHT_REFLECTION = ") + Flag(r.lightReflection) + ";" + kEnd;
    // These last settings get a line only when set, so a file without them stays without them.
    if (r.clampDiffuseMap)
        out += std::string("\tCLAMP_DIFFUSE_MAP = TRUE;") + kEnd;
    if (r.noMipmaps)
        out += std::string("\tNO_MIPMAPS = TRUE;") + kEnd;
    if (r.forcedTextureDetail > 0.0f)
        out += "\tFORCE_TEXTURE_DETAIL = " + Fixed(r.forcedTextureDetail, 0) + ";" + kEnd;
    if (!r.materialType.empty())
        out += "\tMATERIAL_TYPE = " + Token(r.materialType) + ";" + kEnd;
    // Kept lines follow all the modelled ones, wherever they stood between them in the file.
    WriteLines(out, r.keep.basic, false, "\t");
    out += std::string("}") + kEnd;
    WriteLines(out, r.keep.basic, true, "");
    out += std::string(kEnd) + kEnd;
}

std::string TextureLine(ShaderStage& stage, const KeptStage& keep)
{
    std::string line = "\t\t";
    if (stage.textureCount == 0)
        line += "LightTexture";
    else if (stage.textureCount == 1)
        line += "SelectTexture = ";
    else
        line += "AnimTexture = " + Fixed(stage.animationInterval, 3) + ", ";
    for (int j = 0; j < stage.textureCount; ++j) {
        // Lowering the name first does not disturb the check below, which compares without case.
        LowerCase(stage.textures[j].name);
        line += (j ? ", " : "") + Token(stage.textures[j].name);
    }
    // names the stage has no room for stay while its textures are as read;
    // once edited, the line holds what the stage shows and nothing that a
    // shorter list or another keyword would bring into play
    if (StageTexturesAsRead(stage, keep))
        for (const std::string& name : keep.textureExtra)
            line += ", " + Token(name);
    return line + ";" + kEnd;
}

std::string OperationLine(const ShaderOperation& op)
{
    const ShaderFunction& function = ShaderFunctionTable[op.function];
    std::string line = "\t\t" + function.name + " = ";
    for (int i = 0; i < op.parameterCount; ++i)
        line += (i ? ", " : "") + Fixed(op.parameters[i], 3);
    if (function.enumTable >= 0) {
        const ShaderEnum& table = ShaderEnumTable[function.enumTable];
        // A choice outside the table falls back to the file's own token, so a value the table
        // lacks survives a read and a write.
        const bool known = op.choice >= 0 && op.choice < table.valueCount;
        line += (op.parameterCount > 0 ? ", " : "") + Token(known ? table.valueNames[op.choice] : op.choiceText);
    }
    return line + ";" + kEnd;
}

// The stage's own texture line is written, not the file's, unless the file's
// is a line the record does not model or an animation of one frame, and the
// stage holds the textures it gave.
bool WritesTextureLine(const ShaderStage& stage, const KeptStage& keep)
{
    // An ordinary modelled line is thus built anew on every write. For a one-frame AnimTexture of
    // texture a, the file's text stands while the frame is a; once it is renamed to b, the line
    // becomes SelectTexture = b.
    return !(keep.noTextureLine || keep.oneFrameAnimation) || !StageTexturesAsRead(stage, keep);
}

void WriteKeptAt(std::string& out, ShaderStage& stage, const KeptStage& keep, int anchor, bool last)
{
    const bool edited = !StageTexturesAsRead(stage, keep);
    for (const KeptLine& line : keep.lines) {
        // The last call takes every anchor from the operation count up. If a stage read with five
        // operations now has three, lines anchored at 4 and 5 would match no operation and be lost
        // without this.
        if (line.outside || (last ? line.anchor < anchor : line.anchor != anchor))
            continue;
        if (line.isTextureLine && WritesTextureLine(stage, keep))
            out += TextureLine(stage, keep);
        else if (!(line.otherTextureLine && edited))
            out += "\t\t" + Kept(line.text) + kEnd;
    }
}

void WriteStage(std::string& out, int index, ShaderStage& stage, const KeptStage& keep)
{
    char header[32];
    // Numbers come from the position, starting at 01, so reordered stages are numbered in
    // sequence.
    std::snprintf(header, sizeof header, "\t#Stage%02d", index + 1);
    out += std::string(header) + kEnd + "\t{" + kEnd;
    bool hasPlace = false;
    for (const KeptLine& line : keep.lines)
        hasPlace = hasPlace || line.isTextureLine;
    // With no place among the kept lines, as in a stage whose file had no texture line, the line
    // goes ahead of the operations. It must be written here, because WriteKeptAt writes it only at
    // a marked place.
    if (!hasPlace && WritesTextureLine(stage, keep))
        out += TextureLine(stage, keep);
    for (int k = 0; k < stage.operationCount; ++k) {
        WriteKeptAt(out, stage, keep, k, false);
        out += OperationLine(stage.operations[k]);
    }
    WriteKeptAt(out, stage, keep, stage.operationCount, true);
    out += std::string("\t}") + kEnd;
    WriteLines(out, keep.lines, true, "\t");
}

void WriteProcedural(std::string& out, MaterialRecord& r)
{
    out += std::string("#Procedural Shader") + kEnd + "{" + kEnd;
    WriteLines(out, r.keep.procedural, false, "\t");
    bool outside = false;
    for (const KeptLine& line : r.keep.procedural)
        outside = outside || line.outside;
    // Lines that stood after the section's "}" need that brace ahead of them, or the next read
    // would take them as inside. The "}" at the very end is still written; SplitMaterialText
    // merely marks the section closed again.
    if (outside) {
        out += std::string("}") + kEnd;
        WriteLines(out, r.keep.procedural, true, "");
    }
    for (int s = 0; s < r.stageCount; ++s)
        WriteStage(out, s, r.stages[s], r.keep.stages[s]);
    for (const KeptSection& section : r.keep.extraStages)
        WriteSection(out, section, "\t");
    // No line end follows the last brace, unlike the others.
    out += "}";
}

} // namespace

bool IsShaderValid(const MaterialRecord& record)
{
    if (record.stageCount <= 0)
        return false;
    for (int s = 0; s < record.stageCount; ++s) {
        const ShaderStage& stage = record.stages[s];
        for (int j = 0; j < stage.textureCount; ++j)
            if (stage.textures[j].name.empty())
                return false;
        // One mark for each of the table rows 0 to 2; other functions don't count. The marks start
        // afresh for each stage, so one stage can't make up for another.
        bool has[3] = {};
        for (int k = 0; k < stage.operationCount; ++k)
            if (stage.operations[k].function >= 0 && stage.operations[k].function < 3)
                has[stage.operations[k].function] = true;
        if (!has[0] || !has[1] || !has[2])
            return false;
    }
    return true;
}

std::optional<std::string> WriteMaterialText(MaterialRecord& record)
{
    const bool valid = record.procedural && IsShaderValid(record);
    // Leaves before anything is written, so a refused record keeps the case of its names.
    if (record.procedural && !valid)
        return std::nullopt;
    std::string out;
    WriteLines(out, record.keep.prelude, false, "");
    for (const KeptSection& section : record.keep.before)
        WriteSection(out, section, "");
    WriteBasic(out, record, valid);
    for (const KeptSection& section : record.keep.after)
        WriteSection(out, section, "");
    // Stages are written for a record that is not procedural too, so switching the shader off does
    // not drop them from the file. The diffuse map then goes out under its own name, as `valid` is
    // false.
    if (valid || record.stageCount > 0 || record.keep.hasProcedural)
        WriteProcedural(out, record);
    return out;
}

// Gives the lines WriteBasic writes for any record, in the same order and number format, but
// without the optional settings and the two empty lines at the end.
std::string DefaultMaterialText(const char* diffuseName)
{
    std::string out = std::string("#Basic Material Properties") + kEnd + "{" + kEnd;
    out += std::string("\tAMBIENT_INTENSITY = 1.00;") + kEnd;
    out += std::string("\tSELF_ILLUMINATION = 0, 0, 0;") + kEnd;
    out += std::string("\tLIGHT_ILLUMINATION = FALSE;") + kEnd;
    out += std::string("\tDIFFUSE_MAP = ") + (diffuseName ? diffuseName : "common\\default_bump") + ";" + kEnd;
    out += std::string("\tBUMP_MAP = common\\default_bump;") + kEnd;
    out += std::string("\tBUMP_SCALE = 0.00;") + kEnd;
    out += std::string("\tSPECULAR_INTENSITY  = 0.00;") + kEnd;
    out += std::string("\tSPECULAR_POWER = 0.00;") + kEnd;
    out += std::string("\tGLOSS_MAP = common\\default_gloss;") + kEnd;
    out += std::string("\tREFLECTION_MAP = common\\default_reflection;") + kEnd;
    out += std::string("\tREFLECTION_INTENSITY = 0.00;") + kEnd;
    out += std::string("\tLIGHT_REFLECTION = FALSE;") + kEnd;
    out += std::string("}") + kEnd;
    return out;
}
