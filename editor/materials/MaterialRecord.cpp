/*
 * Compares a stage with what its file gave it and resolves the record's current-texture fields to
 * an entry. The text writer uses the comparison to choose between the file's own texture line and
 * a new one. The entry is looked up afresh on each call, from indices checked against the counts
 * in use.
 */
#include "editor/materials/MaterialRecord.h"

#include "platform/win32/StringCompare.h"

#include <bit>

bool StageTexturesAsRead(const ShaderStage& stage, const KeptStage& keep)
{
    if (stage.textureCount != static_cast<std::int32_t>(keep.readTextures.size()))
        return false;
    for (int j = 0; j < stage.textureCount; ++j)
        if (!EqualsNoCase(stage.textures[j].name, keep.readTextures[j]))
            return false;
    // A lone SelectTexture has no interval to compare. Comparing bits lets a NaN interval equal
    // itself, so it doesn't pass for an edit.
    const bool animated = stage.textureCount > 1 || keep.oneFrameAnimation;
    return !animated || std::bit_cast<std::uint32_t>(stage.animationInterval) ==
                            std::bit_cast<std::uint32_t>(keep.readInterval);
}

bool HoldsOneFrameAnimation(const ShaderStage& stage, const KeptStage& keep)
{
    return keep.oneFrameAnimation && StageTexturesAsRead(stage, keep);
}

TextureEntry* CurrentTextureEntry(MaterialRecord& record)
{
    const int slot = record.currentTextureSlot;
    if (slot >= 0 && slot < kMapCount)
        return &record.maps[slot];
    if (slot != kSlotStageTexture || record.currentStage < 0 || record.currentStage >= record.stageCount)
        return nullptr;
    ShaderStage& stage = record.stages[record.currentStage];
    if (record.currentStageTexture < 0 || record.currentStageTexture >= stage.textureCount)
        return nullptr;
    return &stage.textures[record.currentStageTexture];
}
