// Frame textures of emitters and the particle texture folder.
#include "effects/particles/PEmitter.h"
#include "foundation/LogChannels.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Room of the folder buffer, without its NUL.
constexpr std::size_t kTextureDirectoryChars = 259;
// A frame per texture-table slot at most.
constexpr int kMaxFrames = 2048;

std::string& TextureDirectory()
{
    static std::string directory;
    return directory;
}

// A field may fill its whole array without a NUL, so the length search stops at size.
std::string FixedText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// fire09 becomes fire10, spark becomes sparl; the carry stops at the first character.
void AdvanceFrameName(std::string& name)
{
    // This works on characters, not on a number, and the name never grows: a99 becomes b00, and 99
    // becomes 00.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] != '9') {
            ++name[i];
            return;
        }
        name[i] = '0';
    }
}

} // namespace

void ResolveEmitterTextures(const EmitterParams& params, PEmitter* emitter)
{
    // A count of 0 or less ends here and leaves the handle array as it was.
    const int frames = std::clamp(params.frameCount, 0, kMaxFrames);
    if (frames == 0)
        return;
    if (emitter)
        emitter->textures.assign(static_cast<std::size_t>(frames), -1);
    const std::string directory =
        TextureDirectory() + "\\" + FixedText(params.textureDirectory, sizeof params.textureDirectory);
    std::string name = FixedText(params.textureName, sizeof params.textureName);
    for (int i = 0; i < frames; ++i) {
        const std::string path = directory + "\\" + name;
        // The flag is raised for each load and left false afterwards, so a value set through
        // SetTextureBuildMipmaps does not outlast this loop.
        TextureBuildMipmaps = true;
        // A failed load is logged and stores -1 in its slot, so later frames keep their index.
        const TextureHandle handle = rdLoadTexture(path.c_str(), 0, 0, -1);
        if (handle == -1)
            LogMissingFile("Missing particle texture -> %s\n", path.c_str());
        TextureBuildMipmaps = false;
        if (emitter)
            emitter->textures[static_cast<std::size_t>(i)] = handle;
        AdvanceFrameName(name);
    }
}

void SetParticleTextureDirectory(const char* directory)
{
    std::string& folder = TextureDirectory();
    // Null is taken as empty text. The cut to 259 characters comes before the backslash test.
    folder = FixedText(directory ? directory : "", kTextureDirectoryChars);
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
}

const char* GetParticleTextureDirectory() { return TextureDirectory().c_str(); }

void SetTextureBuildMipmaps(bool flag) { TextureBuildMipmaps = flag; }
