#include "editor/materials/MaterialRecord.h"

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
