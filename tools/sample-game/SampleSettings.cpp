/*
 * Fills two registry keys under HKEY_CURRENT_USER with text, flag and colour values, deriving the
 * paths from one root folder. The same list of text settings serves the writer and the length
 * check, so a path added there is measured too. A key that cannot be created ends the work at
 * once, while a failed value only makes the result false.
 */
#include "tools/sample-game/SampleSettings.h"

#include "editor/app/EditorRegistry.h"
#include "foundation/RegistryKey.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TextSetting {
    const char* name;
    std::string value;
};

std::vector<TextSetting> TextSettings(const std::string& root)
{
    return {
        {"game path", root},
        {"texture path", root + "\\Textures"},
        {"material path", root},
        {"particle path", root + "\\Models\\Particles"},
        {"particle texture path", root + "\\Textures\\particles"},
        {"sounds path", root + "\\Sounds"},
        {"background texture", root + "\\background.tga"},
        {"lorvistrand brushes", ""},
        {"brush thumbnail string", ""},
        {"last opened particles", "fire"},
    };
}

struct FlagSetting {
    const char* name;
    std::uint32_t value;
};

// "one directory" stays off: it would make the mesh's folder current, and the
// materials name their textures relative to the game folder.
constexpr FlagSetting kFlags[] = {
    {"auto open file", 0},
    {"no save mesh", 0},
    {"one directory", 0},
    {"flipmaxdir", 0},
};

constexpr std::uint32_t kViewColour = 0x00303848;

} // namespace

std::size_t LongestSettingPath(const std::string& root)
{
    std::size_t longest = 0;
    // The longest path is the particle texture path, 19 characters more than root, so a root of
    // 240 characters gives 259.
    for (const TextSetting& setting : TextSettings(root))
        longest = std::max(longest, setting.value.size());
    return longest;
}

bool WriteSampleSettings(const std::string& root)
{
    RegistryKey settings;
    if (!settings.Create(HKEY_CURRENT_USER, kSettingsKey))
        return false;
    bool written = true;
    // The call stands before written in the && so that one failed value does not keep the later
    // ones from being stored.
    for (const TextSetting& setting : TextSettings(root))
        written = settings.SetString(setting.name, setting.value.c_str()) && written;
    for (const FlagSetting& flag : kFlags)
        written = settings.SetDword(flag.name, &flag.value) && written;
    settings.Close();

    RegistryKey view;
    const std::string viewKey = std::string(kEditorRegistryRoot) + "\\3DViewWindow";
    if (!view.Create(HKEY_CURRENT_USER, viewKey.c_str()))
        return false;
    written = view.SetDword("3d color", &kViewColour) && written;
    view.Close();
    return written;
}
