#pragma once
#include "editor/materials/ImageRef.h"
#include "editor/materials/MaterialBackups.h"
#include "platform/mfc/DC.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Limits of a material record.
constexpr int kMaxShaderStages = 8;
constexpr int kMaxShaderOperations = 50;
constexpr int kMaxStageTextures = 13;
constexpr int kMaxOperationParameters = 8;

// TextureEntry flags.
constexpr std::uint16_t kTextureNeedsRefresh = 0x80;
constexpr std::uint16_t kTextureChanged = 0x10;

// MaterialRecord flags: clipboard pictures are pasted into its texture.
constexpr std::uint16_t kMaterialAutoClipboard = 4;

// Map slots of a record.
enum : int {
    kMapDiffuse = 0,
    kMapBump = 1,
    kMapGloss = 2,
    kMapReflection = 3,
    kMapCount = 4,
    kSlotStageTexture = 4,
};

// A reference to one texture: a map of a record or a texture of a stage.
struct TextureEntry {
    std::string name; // relative to the texture folder, no extension, lower case
    std::int32_t textureHandle = -1; // -2 while its image is refreshed
    ImageRef image;                  // shared by the entries of one texture
    std::uint16_t flags = 0;
    // the depth and alpha bits of the texture's file as its image was read; a save writes them again
    std::uint32_t bitsPerPixel = 0;
    std::uint8_t alphaBits = 0;
};

struct ShaderOperation {
    std::int32_t function = 0; // row of the ShaderFunctionTable
    std::int32_t choice = -1;  // index into the row's enum table, -1 none
    float parameters[kMaxOperationParameters] = {};
    std::int32_t parameterCount = 0;
    // The file's value token when it names no value of the enum table.
    std::string choiceText;
};

struct ShaderStage {
    std::array<ShaderOperation, kMaxShaderOperations> operations{};
    std::array<TextureEntry, kMaxStageTextures> textures{};
    std::int32_t operationCount = 0;
    // 0: LightTexture; 1: SelectTexture; more: AnimTexture.
    std::int32_t textureCount = 0;
    float animationInterval = 0;
};

// A line of a material file that the record does not model, written back
// where it stood: `anchor` counts the modelled operations of its stage
// before it; `outside` lines stood after their section's "}".
struct KeptLine {
    std::string text;
    int anchor = 0;
    bool outside = false;
    // The place of the stage's texture line, with the file's text, which
    // stands while the stage writes the file's line as it stands.
    bool isTextureLine = false;
    // Another texture line of the stage: dropped while the stage's textures
    // are edited, as the stage then writes one texture line.
    bool otherTextureLine = false;
};

struct KeptSection {
    std::string name;
    std::vector<KeptLine> lines;
};

// What a stage keeps besides its operations and textures.
struct KeptStage {
    std::vector<KeptLine> lines;
    // The file's stage has no texture line the record models: it was read
    // without textures, and its texture line is written once it has some.
    bool noTextureLine = false;
    // The modelled line is an AnimTexture of one frame, which the record
    // would write as a SelectTexture: it stands while the stage holds its frame.
    bool oneFrameAnimation = false;
    std::vector<std::string> textureExtra; // names past the record's room
    // The textures and the interval the file's texture line gave the stage.
    std::vector<std::string> readTextures;
    float readInterval = 0;
};

// Everything of a material file the record does not model.
struct MaterialTextKeep {
    std::vector<KeptLine> prelude;         // before the first section
    std::vector<KeptSection> before;       // sections before the basic one
    bool hasBasic = false;
    std::vector<KeptLine> basic;           // other keywords and comments
    std::vector<KeptSection> after;        // sections between the basic and the procedural one
    bool hasProcedural = false;
    std::vector<KeptLine> procedural;      // lines of the procedural section itself
    std::array<KeptStage, kMaxShaderStages> stages;
    std::vector<KeptSection> extraStages;  // stages past the record's room
};

// The editable record of one material of the loaded mesh, shared by the
// scene objects of that material.
struct MaterialRecord {
    ImageRef currentImage;
    std::string currentTextureName;
    std::int32_t currentTextureHandle = -1;
    // 0 to 3: the map of that number; 4: stage texture.
    std::int32_t currentTextureSlot = 0;
    // The current texture's entry by place (not by pointer, as stages and
    // textures are reordered): the map of the slot, or this stage's texture.
    std::int32_t currentStage = 0;
    std::int32_t currentStageTexture = 0;
    std::array<TextureEntry, kMapCount> maps{};
    CBitmap workingBitmap;
    std::uint8_t selfIllumination[4] = {}; // red, green, blue, 0
    float ambientIntensity = 0;
    std::int32_t lightIllumination = 0;
    float bumpScale = 0;
    float specularIntensity = 0;
    float specularPower = 0;
    float reflectionIntensity = 0;
    std::int32_t lightReflection = 0;
    std::int32_t clampDiffuseMap = 0;
    std::int32_t noMipmaps = 0;
    std::int32_t procedural = 0;
    float forcedTextureDetail = 0;
    std::string materialType;
    std::string materialName;
    std::int32_t stageCount = 0;
    std::array<ShaderStage, kMaxShaderStages> stages{};
    std::uint16_t flags = 0;
    MaterialTextKeep keep;
    // The file and backup of the last fill.
    MaterialBackup backup;
    // The file's bytes as the editor last read or wrote them.
    std::optional<std::string> fileBytes;
};

// True while the stage holds the textures its file's texture line gave it:
// the same names in the same order and, for an animation, the same interval.
bool StageTexturesAsRead(const ShaderStage& stage, const KeptStage& keep);

// True while the stage holds the one frame of its file's AnimTexture line.
bool HoldsOneFrameAnimation(const ShaderStage& stage, const KeptStage& keep);

// The entry the current-texture fields name; null when the place is outside
// the maps or the stages and textures in use.
TextureEntry* CurrentTextureEntry(MaterialRecord& record);
