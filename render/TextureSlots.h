#pragma once
#include "render/TextureRecord.h"

#include <memory>

// The record in a slot; null for a handle outside 0 to 2047 or an empty slot.
TextureRecord* rdiTextureRecord(TextureHandle handle);
// The wanted slot when it is in the table and empty, else the first empty
// slot; -1 when the table is full.
TextureHandle rdiChooseTextureSlot(std::int32_t wantedSlot);
// Puts a new record into an empty slot and counts it in the statistics.
TextureHandle rdiStoreTexture(TextureHandle slot, std::unique_ptr<TextureRecord> record);
// The first texture from `first` on whose name equals `name` without regard to case; -1 when none.
TextureHandle rdiFindNamedTexture(const char* name, TextureHandle first);
