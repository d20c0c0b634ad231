/*
 * Gives access to the slots of the texture table in the global device state. A new texture first
 * gets a slot from rdiChooseTextureSlot, then rdiStoreTexture moves its record there, after which
 * lookups by handle or name find it.
 */
#include "render/TextureSlots.h"

#include "platform/win32/StringCompare.h"
#include "render/RenderDeviceState.h"
#include "render/TextureSettings.h"

#include <algorithm>

TextureRecord* rdiTextureRecord(TextureHandle handle)
{
    if (handle < 0 || handle >= kMaxTextures)
        return nullptr;
    return g_renderDevice.textures[static_cast<std::size_t>(handle)].get();
}

TextureHandle rdiChooseTextureSlot(std::int32_t wantedSlot)
{
    auto& textures = g_renderDevice.textures;
    // A wanted slot that is taken or out of range is no error; the search below takes over.
    if (wantedSlot >= 0 && wantedSlot < kMaxTextures && !textures[static_cast<std::size_t>(wantedSlot)])
        return wantedSlot;
    auto empty = std::find(textures.begin(), textures.end(), nullptr);
    return empty == textures.end() ? -1 : static_cast<TextureHandle>(empty - textures.begin());
}

TextureHandle rdiStoreTexture(TextureHandle slot, std::unique_ptr<TextureRecord> record)
{
    TextureStatistics& s = g_textureStatistics;
    s.textures += 1;
    // The size is read before the record is moved away below, and the peaks are taken after the
    // totals have grown.
    s.bytes += record->byteSize;
    s.peakTextures = std::max(s.peakTextures, s.textures);
    s.peakBytes = std::max(s.peakBytes, s.bytes);
    g_renderDevice.textures[static_cast<std::size_t>(slot)] = std::move(record);
    return slot;
}

// The records' name hash sums the characters as they are, so it cannot
// decide a comparison without regard to case; the names alone do.
TextureHandle rdiFindNamedTexture(const char* name, TextureHandle first)
{
    for (TextureHandle handle = std::max(first, 0); handle < kMaxTextures; ++handle) {
        const TextureRecord* t = rdiTextureRecord(handle);
        // Created textures have no name and are passed over.
        if (t && t->name && _stricmp(t->name.get(), name) == 0)
            return handle;
    }
    return -1;
}
