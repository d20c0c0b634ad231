/*
 * Loads the stored settings from the registry into the editor core and, when a dialog is given,
 * into its controls as well. ReadSettings opens the key, passes each value through the small
 * readers, hands the particle texture folder on to the effects engine and the background to the 3D
 * view, and finally sets the current directory from what it has read.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/EditorRegistry.h"
#include "editor/app/EffectsCalls.h"
#include "editor/app/StartFolder.h"
#include "editor/dialogs/SettingsDlg.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/CurrentDirectory.h"

#include <cstring>
#include <optional>

namespace {

// A string value as the bytes read, up to the first NUL; none when missing.
std::optional<std::string> ReadText(RegistryKey& key, const char* name)
{
    char buffer[kSettingTextSize];
    const DWORD size = key.QueryValue(name, buffer, sizeof buffer);
    // Zero bytes count as missing, while a lone NUL is one byte and gives a present, empty string.
    if (size == 0)
        return std::nullopt;
    // The data may lack a terminator, so the search stays within the bytes read and falls back to
    // their full count.
    const void* end = std::memchr(buffer, '\0', size);
    return std::string(buffer, end ? static_cast<const char*>(end) - buffer : size);
}

// A present value goes into the field and, with a dialog, into its control.
void ReadText(RegistryKey& key, const char* name, std::string& field, CSettingsDlg* dialog)
{
    if (std::optional<std::string> value = ReadText(key, name)) {
        field = *value;
        if (dialog)
            dialog->ShowSetting(name, field);
    }
}

void ReadFlag(RegistryKey& key, const char* name, std::uint32_t& field, CSettingsDlg* dialog)
{
    // The value is read straight into the field; the dialog is told only when something was read.
    if (key.QueryValue(name, &field, sizeof field) != 0 && dialog)
        dialog->ShowFlag(name, field);
}

// The name without folder and without its last four characters, and the folder.
void SetBackground(const std::string& path)
{
    // For "C:\art\sky.tga" the name is "sky" and the folder "C:\art"; without a backslash the
    // folder is empty.
    const std::size_t slash = path.rfind('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    g_3dViewWindow.backgroundName = name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
    g_3dViewWindow.backgroundFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

void EditorCore::ReadSettings(CSettingsDlg* dialog)
{
    RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, kSettingsKey))
        return;
    ReadText(key, "game path", gameFolder, dialog);
    ReadText(key, "texture path", textureFolder, dialog);
    ReadText(key, "material path", materialFolder, dialog);
    ReadText(key, "particle path", particleFolder, dialog);
    // Read apart from the other folders because the effects engine must also receive a new value.
    if (std::optional<std::string> folder = ReadText(key, "particle texture path")) {
        particleTextureFolder = *folder;
        if (dialog)
            dialog->ShowSetting("particle texture path", particleTextureFolder);
        HandParticleTextureDirectory(particleTextureFolder.c_str());
    }
    ReadText(key, "sounds path", soundsFolder, dialog);
    ReadText(key, "lorvistrand brushes", brushesFolder, dialog);

    if (std::optional<std::string> background = ReadText(key, "background texture")) {
        if (dialog)
            dialog->ShowSetting("background texture", *background);
        SetBackground(*background);
    } else {
        g_3dViewWindow.backgroundName = "background";
        g_3dViewWindow.backgroundFolder = g_startFolder;
    }
    ReadText(key, "brush thumbnail string", brushThumbnailText, dialog);
    ReadFlag(key, "auto open file", autoOpenFile, dialog);
    ReadFlag(key, "no save mesh", noSaveMesh, dialog);
    ReadFlag(key, "one directory", oneDirectory, dialog);
    key.Close();

    // This has to follow the flag reads, since oneDirectory picks the folder. The current
    // directory is process-wide, so it affects how relative paths resolve everywhere.
    const std::string& current = oneDirectory ? meshFolder : gameFolder;
    SetCurrentDirectoryA(current.c_str());
}
