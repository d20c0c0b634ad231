/*
 * Fills a material record from the file's text and the runtime properties parsed from it. The text
 * is cut into sections, and the procedural heading divides them: sections before it are basic or
 * kept whole, sections after it are stages by position. Within a stage each line becomes an
 * operation, the modelled texture line, or a kept line with an anchor that tells the writer where
 * it stood. The record may already be filled: map and texture names left in it decide which images
 * and unsaved painting survive.
 */
#include "editor/materials/MaterialText.h"

#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialTextLines.h"
#include "editor/materials/ShaderFunctions.h"
#include "foundation/LogChannels.h"
#include "foundation/TextScriptSyntax.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/TextNumbers.h"
#include "render/MaterialProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kBasicSection = "Basic Material Properties";
constexpr const char* kProceduralSection = "Procedural Shader";

// The basic keywords the record models; every other one is kept.
constexpr const char* kModelledKeywords[] = {
    "AMBIENT_INTENSITY", "SELF_ILLUMINATION", "LIGHT_ILLUMINATION", "DIFFUSE_MAP",       "BUMP_MAP",
    "BUMP_SCALE",        "SPECULAR_INTENSITY", "SPECULAR_POWER",   "GLOSS_MAP",         "REFLECTION_MAP",
    "REFLECTION_INTENSITY", "LIGHT_REFLECTION", "CLAMP_DIFFUSE_MAP", "NO_MIPMAPS",      "FORCE_TEXTURE_DETAIL",
    "MATERIAL_TYPE",
};

constexpr const char* kDefaultMapNames[kMapCount] = {
    "common\\default_bump", "common\\default_bump", "common\\default_gloss", "common\\default_reflection"};

// Basic keywords match in any case, while texture keywords and enum values further down must match
// exactly.
bool IsModelledKeyword(const std::string& keyword)
{
    return std::any_of(std::begin(kModelledKeywords), std::end(kModelledKeywords),
                       [&](const char* name) { return EqualsNoCase(keyword, name); });
}

float ToFloat(const std::string& token)
{
    return static_cast<float>(TextToDouble(token.c_str()));
}

std::uint8_t ColourByte(float unit)
{
    // Rounds to the nearest step, halves upward: 0.5 gives 127.5 and then 128. The negated test
    // below also sends NaN to 0, and large values stop at 255 before the cast, which could not
    // hold them.
    const float scaled = std::round(unit * 255.0f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

// The value of the last SPECULAR_POWER line, 1 without one: the runtime
// material keeps the power snapped, the file keeps what the artist wrote.
float SpecularPower(const TextLinesSection* basic)
{
    float power = 1.0f;
    if (!basic)
        return power;
    for (const KeptLine& line : basic->lines) {
        if (line.outside || IsCommentLine(line.text))
            continue;
        const std::vector<std::string> tokens = SplitTextScriptLine(line.text);
        // No break here, so a later line overrides an earlier one. A keyword without a value is
        // passed over and leaves the power found so far.
        if (tokens.size() > 1 && EqualsNoCase(tokens[0], "SPECULAR_POWER"))
            power = ToFloat(tokens[1]);
    }
    return power;
}

void ReadValues(const MaterialProperties& p, bool procedural, const TextLinesSection* basic, MaterialRecord& record)
{
    record.selfIllumination[0] = ColourByte(p.selfIllumination.red);
    record.selfIllumination[1] = ColourByte(p.selfIllumination.green);
    record.selfIllumination[2] = ColourByte(p.selfIllumination.blue);
    record.selfIllumination[3] = 0;
    record.ambientIntensity = p.ambientIntensity;
    record.bumpScale = p.bumpScale;
    record.specularIntensity = p.specularIntensity;
    record.specularPower = SpecularPower(basic);
    record.reflectionIntensity = p.reflectionIntensity;
    record.lightIllumination = p.lightIllumination ? 1 : 0;
    record.lightReflection = p.lightReflection ? 1 : 0;
    record.clampDiffuseMap = p.clampDiffuseMap ? 1 : 0;
    record.noMipmaps = p.noMipmaps ? 1 : 0;
    record.forcedTextureDetail = static_cast<float>(p.textureDetail);
    record.materialType = p.materialType.value_or("");
    record.procedural = procedural ? 1 : 0;
}

// Marks the entry for refresh. An entry that keeps its name keeps its image
// and its unsaved painting (bit 0x10); another name starts it afresh.
void RenameEntry(TextureEntry& entry, const std::string& name)
{
    // Names that differ only in case count as the same texture, so the entry keeps its image but
    // takes the new spelling. A fresh entry has no flags, which leaves it with the refresh bit
    // alone.
    if (!EqualsNoCase(entry.name, name))
        entry = TextureEntry{};
    entry.name = name;
    entry.flags = static_cast<std::uint16_t>(kTextureNeedsRefresh | (entry.flags & kTextureChanged));
}

void ReadMaps(const MaterialProperties& p, bool procedural, MaterialRecord& record)
{
    const std::optional<std::string>* names[kMapCount] = {&p.diffuseMap, &p.bumpMap, &p.glossMap, &p.reflectionMap};
    for (int k = 0; k < kMapCount; ++k) {
        TextureEntry& entry = record.maps[k];
        std::string name = entry.name;
        // For a procedural material the diffuse map keeps the name the record already had, since
        // the writer puts PROCEDURAL_SHADER in the file in place of that name. Taking the file's
        // value here would lose it.
        if (k != kMapDiffuse || !procedural)
            name = names[k]->value_or("");
        // A single backslash counts as no name, just as an empty one does.
        if (name.empty() || name == "\\")
            name = kDefaultMapNames[k];
        RenameEntry(entry, name);
    }
}

// A token the writer can put back as it stands.
bool IsPlainToken(const std::string& token)
{
    // The empty test must come first, as tokens[0] has no character to look at otherwise.
    return token.find_first_of(",=;") == std::string::npos && (token.empty() || std::strchr("\"'(", token[0]) == nullptr);
}

// Empty values before the last one would merge with their neighbours when
// written back, so such a line is kept as it stands.
bool AllPlain(const std::vector<std::string>& tokens, std::size_t from)
{
    // Starts at `from` to leave out the keyword. With values "a", "", "b" the line is refused;
    // with "a", "" it passes, because the empty value is the last.
    for (std::size_t i = from; i < tokens.size(); ++i)
        if (!IsPlainToken(tokens[i]) || (tokens[i].empty() && i + 1 < tokens.size()))
            return false;
    return true;
}

// Longer lines might not fit the reader's line length once written in the
// record's format, so they are kept as they stand.
constexpr std::size_t kMaxModelledLine = kMaxTextScriptLine - 256;

bool IsTextureKeyword(const std::string& keyword)
{
    return keyword == "SelectTexture" || keyword == "AnimTexture" || keyword == "LightTexture";
}

// A line of the stage that the runtime takes as a texture command.
bool IsTextureLine(const KeptLine& line)
{
    if (line.outside || IsCommentLine(line.text))
        return false;
    const std::vector<std::string> tokens = SplitTextScriptLine(line.text);
    return !tokens.empty() && IsTextureKeyword(tokens[0]);
}

// The texture line the record models, the one the runtime draws with: the
// first SelectTexture, else the first AnimTexture with frames, else the
// first LightTexture; -1 when none.
int ModelledTextureLine(const std::vector<KeptLine>& lines)
{
    int found[3] = {-1, -1, -1};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const KeptLine& line = lines[i];
        if (!IsTextureLine(line) || line.text.size() > kMaxModelledLine)
            continue;
        const std::vector<std::string> tokens = SplitTextScriptLine(line.text);
        if (!AllPlain(tokens, 1))
            continue;
        const int kind = tokens[0] == "SelectTexture" ? 0 : tokens[0] == "AnimTexture" ? 1 : 2;
        if (kind == 1 && tokens.size() < 3)
            continue; // no frames: written back as another command
        if (found[kind] < 0)
            found[kind] = static_cast<int>(i);
    }
    for (int index : found)
        if (index >= 0)
            return index;
    return -1;
}

// The first texture line of the stage, modelled or not; -1 when none.
int FirstTextureLine(const std::vector<KeptLine>& lines)
{
    const auto found = std::find_if(lines.begin(), lines.end(), IsTextureLine);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

// Takes the tokens of a line ModelledTextureLine chose. The tokens AnimTexture, 0.1, a, b give the
// interval 0.1 and two textures starting at token 2. A LightTexture gives no textures, so whatever
// follows its keyword goes to textureExtra. The names and interval are also copied to `keep`,
// which is what StageTexturesAsRead later compares the stage with.
void ReadTextureLine(const std::vector<std::string>& tokens, ShaderStage& stage, KeptStage& keep)
{
    std::size_t names = 0;
    std::size_t first = 1;
    if (tokens[0] == "SelectTexture") {
        names = 1;
        stage.animationInterval = 0;
    } else if (tokens[0] == "AnimTexture") {
        // The interval and at least one frame are present, because ModelledTextureLine skips an
        // AnimTexture of fewer than three tokens.
        stage.animationInterval = ToFloat(tokens[1]);
        first = 2;
        names = tokens.size() - 2;
        if (names > static_cast<std::size_t>(kMaxStageTextures)) {
            LogError("AnimTexture: more than %d textures, the rest kept as written\n", kMaxStageTextures);
            names = kMaxStageTextures;
        }
    }
    for (std::size_t j = 0; j < names; ++j) {
        // A SelectTexture without a value still gives one texture, with an empty name;
        // IsShaderValid refuses a record that holds one.
        RenameEntry(stage.textures[j], first + j < tokens.size() ? tokens[first + j] : std::string());
        keep.readTextures.push_back(stage.textures[j].name);
    }
    stage.textureCount = static_cast<std::int32_t>(names);
    keep.oneFrameAnimation = tokens[0] == "AnimTexture" && names == 1;
    keep.readInterval = stage.animationInterval;
    // The min matters for that same SelectTexture: it has one token while first + names is 2,
    // which would start the range past the end.
    keep.textureExtra.assign(tokens.begin() + static_cast<std::ptrdiff_t>(std::min(tokens.size(), first + names)),
                             tokens.end());
}

// An operation line as the record models it; false for a line to keep.
bool ReadOperation(const std::vector<std::string>& tokens, int functionCount, ShaderOperation& op)
{
    const int row = FindShaderFunction(tokens[0].c_str(), functionCount);
    if (row < 0 || !AllPlain(tokens, 1))
        return false;
    const ShaderFunction& function = ShaderFunctionTable[row];
    // An enum value counts as one more token after the numbers: a function with two parameters and
    // an enum table needs three values. A line with more or fewer is kept as text, so nothing in
    // it is lost or made up.
    const std::size_t expected = function.parameterCount + (function.enumTable >= 0 ? 1 : 0);
    if (tokens.size() - 1 != expected)
        return false;
    op = ShaderOperation{};
    op.function = row;
    op.parameterCount = function.parameterCount;
    for (int i = 0; i < function.parameterCount; ++i)
        op.parameters[i] = ToFloat(tokens[1 + i]);
    if (function.enumTable >= 0) {
        const ShaderEnum& table = ShaderEnumTable[function.enumTable];
        const std::string& token = tokens[1 + function.parameterCount];
        // The first equal name wins and ends the loop. A token that matches none leaves the choice
        // at -1 and is stored as text for OperationLine to write back.
        for (int j = 0; j < table.valueCount && op.choice < 0; ++j)
            if (table.valueNames[j] == token)
                op.choice = j;
        if (op.choice < 0)
            op.choiceText = token;
    }
    return true;
}

void ReadStage(const TextLinesSection& section, int functionCount, ShaderStage& stage, KeptStage& keep)
{
    // Resetting the counts is enough to empty the stage. The texture entries stay in place so that
    // RenameEntry can find the name each one had and keep its image when the name has not changed.
    stage.operationCount = 0;
    stage.textureCount = 0;
    stage.animationInterval = 0;
    keep = KeptStage{};
    // The line has to be chosen before the loop, since the preferred one may stand after other
    // texture lines.
    const int textureLine = ModelledTextureLine(section.lines);
    keep.noTextureLine = textureLine < 0;
    // a texture line the record does not model keeps its text until the textures are edited
    const int place = keep.noTextureLine ? FirstTextureLine(section.lines) : textureLine;
    bool warned = false;
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        KeptLine line = section.lines[i];
        // Number of operations read so far. In a stage of operation, comment, operation the
        // comment gets anchor 1 and is written before the second operation, whatever that
        // operation has become by then.
        line.anchor = stage.operationCount;
        if (static_cast<int>(i) == place) {
            // Without a modelled line the stage stays at no textures and `keep` at no names, so
            // the two agree until a texture is added.
            if (!keep.noTextureLine)
                ReadTextureLine(SplitTextScriptLine(line.text), stage, keep);
            line.isTextureLine = true;
            keep.lines.push_back(line);
            continue;
        }
        line.otherTextureLine = IsTextureLine(line);
        if (!line.outside && !IsCommentLine(line.text) && line.text.size() <= kMaxModelledLine) {
            const std::vector<std::string> tokens = SplitTextScriptLine(line.text);
            ShaderOperation op;
            if (!tokens.empty() && ReadOperation(tokens, functionCount, op)) {
                // Past the limit the operation falls through to the kept lines. Its anchor is then
                // 50, which puts it after the modelled operations when written.
                if (stage.operationCount < kMaxShaderOperations) {
                    stage.operations[stage.operationCount++] = op;
                    continue;
                }
                if (!warned)
                    LogError("Stage with more than %d operations, the rest kept as written\n", kMaxShaderOperations);
                warned = true;
            }
        }
        keep.lines.push_back(line);
    }
}

KeptSection Kept(const TextLinesSection& section)
{
    return {section.name, section.lines};
}

// Looks at the first `end` sections and returns the first match. The pointer goes into the vector
// itself, and ReadMaterialText subtracts and compares it to get positions, so the vector must not
// change meanwhile.
const TextLinesSection* FindNoCase(const std::vector<TextLinesSection>& sections, const char* name, std::size_t end)
{
    for (std::size_t i = 0; i < end; ++i)
        if (EqualsNoCase(sections[i].name, name))
            return &sections[i];
    return nullptr;
}

void ReadBasicKept(const TextLinesSection* basic, MaterialTextKeep& keep)
{
    keep.hasBasic = basic != nullptr;
    if (!basic)
        return;
    for (const KeptLine& line : basic->lines) {
        // A modelled keyword after the closing "}" is kept as text, as SpecularPower ignores it
        // there too. Inside the braces every line of a modelled keyword is dropped, repeated ones
        // included, because WriteBasic writes one from the record.
        if (!line.outside && !IsCommentLine(line.text)) {
            const std::vector<std::string> tokens = SplitTextScriptLine(line.text);
            if (!tokens.empty() && IsModelledKeyword(tokens[0]))
                continue;
        }
        keep.basic.push_back(line);
    }
}

} // namespace

void ReadMaterialText(std::string_view text, const MaterialProperties& properties, bool procedural,
                      MaterialRecord& record)
{
    // Must outlive the section pointers below, which point into it.
    const TextLines lines = SplitMaterialText(text);
    const std::vector<TextLinesSection>& sections = lines.sections;
    const TextLinesSection* shader = FindNoCase(sections, kProceduralSection, sections.size());
    const std::size_t shaderIndex = shader ? static_cast<std::size_t>(shader - sections.data()) : sections.size();
    // The basic section counts only before the stages; within them it is a stage.
    const TextLinesSection* basic = FindNoCase(sections, kBasicSection, shaderIndex);

    ReadValues(properties, procedural, basic, record);
    ReadMaps(properties, procedural, record);

    MaterialTextKeep& keep = record.keep;
    keep = MaterialTextKeep{};
    keep.prelude = lines.prelude;
    ReadBasicKept(basic, keep);
    // Sections Foo, Basic, Bar, Procedural, S1, S2 give shaderIndex 3: Foo goes to `before`, Bar
    // to `after`, and S1 and S2 become stages 0 and 1. Without a basic section all of them go to
    // `after`, as the writer puts the basic section it creates in front. A second basic section is
    // kept like any other, since addresses are compared and not names.
    for (std::size_t i = 0; i < shaderIndex; ++i) {
        if (&sections[i] == basic)
            continue;
        (basic && &sections[i] < basic ? keep.before : keep.after).push_back(Kept(sections[i]));
    }
    keep.hasProcedural = shader != nullptr;
    if (!shader) {
        record.stageCount = 0;
        return;
    }
    keep.procedural = shader->lines;
    // Limits the table rows FindShaderFunction may match; lines of other functions stay as text.
    const int functionCount = g_editorCore.shaderFunctionCount;
    int stages = 0;
    // Position alone makes a section a stage. Its name is not stored, and the writer numbers the
    // stages anew.
    for (std::size_t i = shaderIndex + 1; i < sections.size(); ++i) {
        if (stages == kMaxShaderStages) {
            if (keep.extraStages.empty())
                LogError("More than %d shader stages, the rest kept as written\n", kMaxShaderStages);
            keep.extraStages.push_back(Kept(sections[i]));
            continue;
        }
        ReadStage(sections[i], functionCount, record.stages[stages], keep.stages[stages]);
        ++stages;
    }
    record.stageCount = stages;
}

std::string ShortMaterialName(const std::string& fileName)
{
    // Stays 0 when the path has fewer than two backslashes, so rock\granite.mtl also gives
    // rock\granite.
    std::size_t start = 0;
    const std::size_t last = fileName.rfind('\\');
    if (last != std::string::npos && last > 0) {
        const std::size_t second = fileName.rfind('\\', last - 1);
        if (second != std::string::npos)
            start = second + 1;
    }
    const std::string tail = fileName.substr(start);
    // Cuts four characters without looking at them, so the extension must be a dot and three
    // letters. A shorter tail gives an empty name.
    return tail.substr(0, tail.size() < 4 ? 0 : tail.size() - 4);
}
