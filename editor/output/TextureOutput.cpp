// Writing the textures whose pictures were changed in the editor back to
// their .tga files, from the editor's full-size copy of each picture.
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/output/OutputImages.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>

namespace {

// The four maps, then the textures of each stage in stage and entry order.
void ForEachTextureEntry(MaterialRecord& record, const std::function<void(TextureEntry&)>& visit)
{
    for (TextureEntry& map : record.maps)
        visit(map);
    const int stages = std::min(record.stageCount, kMaxShaderStages);
    for (int s = 0; s < stages; ++s) {
        ShaderStage& stage = record.stages[s];
        const int textures = std::min(stage.textureCount, kMaxStageTextures);
        for (int t = 0; t < textures; ++t)
            visit(stage.textures[t]);
    }
}

// The depth the entry's file was read in: 8 bits grey from the blue value,
// 16 bits 5-5-5 with or without its alpha bit, 32 bits with alpha; else 24.
int OutputDepth(std::uint32_t bitsPerPixel)
{
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 32 ? static_cast<int>(bitsPerPixel) : 24;
}

// A 16-bit file keeps the alpha bits it was read with; the other depths
// give none.
std::uint8_t OutputAlphaBits(const TextureEntry& entry, int depth)
{
    return depth == 16 ? entry.alphaBits : 0;
}

// Five bits a channel; the top bit is the alpha where the file has alpha bits.
std::uint16_t Pixel16(QRgb pixel, bool alphaBit)
{
    const auto word =
        static_cast<std::uint16_t>((qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3);
    return alphaBit && qAlpha(pixel) >= 0x80 ? static_cast<std::uint16_t>(word | 0x8000) : word;
}

void CopyPicture(const QImage& picture, int depth, const TgaImageInfo& info)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int bytes = depth / 8;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            std::uint8_t* out = info.pixels + (static_cast<std::size_t>(y) * argb.width() + x) * bytes;
            if (bytes == 2) {
                const std::uint16_t word = Pixel16(pixel, info.alphaBits != 0);
                out[0] = static_cast<std::uint8_t>(word & 0xFF);
                out[1] = static_cast<std::uint8_t>(word >> 8);
                continue;
            }
            out[0] = static_cast<std::uint8_t>(qBlue(pixel));
            if (bytes >= 3) {
                out[1] = static_cast<std::uint8_t>(qGreen(pixel));
                out[2] = static_cast<std::uint8_t>(qRed(pixel));
            }
            if (bytes == 4)
                out[3] = static_cast<std::uint8_t>(qAlpha(pixel));
        }
}

bool WriteTexture(const TextureEntry& entry, const std::string& path)
{
    const QImage& picture = entry.image->image;
    const int depth = OutputDepth(entry.bitsPerPixel);
    TgaImage image;
    CreateOutputImage(image, picture.width(), picture.height(), depth, OutputAlphaBits(entry, depth));
    TgaImageInfo info;
    image.GetInfo(info);
    CopyPicture(picture, depth, info);
    return image.Save(path.c_str()) == kTgaOk;
}

// Writes the entry's picture to its file; a read-only target or a failed
// write is reported.
bool SaveTexture(const EditorCore& core, const TextureEntry& entry)
{
    const std::string path = core.GetTextureFilePath(entry.name);
    if (EditorCore::IsFileReadOnly(path.c_str())) {
        ShowEditorBox("Texture \"" + entry.name + "\" is read-only. You should check-out it", "Dravolinth2000",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!WriteTexture(entry, path)) {
        ShowEditorError("File: \"" + PathAsOnDisk(path) + "\" could not be saved.");
        return false;
    }
    return true;
}

} // namespace

bool EditorCore::SaveChangedTextures()
{
    // an entry, or a picture shared by entries, is offered once
    std::set<const TextureEntry*> offered;
    std::map<const CBitmap*, bool> writtenPictures;
    bool changedLeft = false;
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if ((object.flags & kSceneHeaderRow) || !object.material)
            continue;
        ForEachTextureEntry(*object.material, [&](TextureEntry& entry) {
            if (!(entry.flags & kTextureChanged) || !entry.image || !offered.insert(&entry).second)
                return;
            const auto earlier = writtenPictures.find(entry.image.get());
            const bool written = earlier != writtenPictures.end()
                                     ? earlier->second
                                     : (writtenPictures[entry.image.get()] = SaveTexture(*this, entry));
            if (written)
                entry.flags &= static_cast<std::uint16_t>(~kTextureChanged);
            else
                changedLeft = true;
        });
    }
    texturesChanged = changedLeft ? 1 : 0;
    return !changedLeft;
}
