/*
 * Converts between full file paths and the short names the editor keeps, and reads or changes a
 * file's read-only attribute. MakeRelativePath does the shortening for textures, particles and
 * sounds, each with its own folder setting, and the two Get functions go the other way by adding
 * folder and extension.
 */
#include "editor/app/EditorCore.h"

#include "platform/win32/FileAttributes.h"
#include "platform/win32/StringCompare.h"

namespace {

// Drops a dot and three-letter extension without checking that it is one; text shorter than four
// characters becomes empty.
std::string WithoutLastFour(std::string_view text)
{
    return std::string(text.substr(0, text.size() < 4 ? 0 : text.size() - 4));
}

// The first place where `component` stands as a whole component of `path`
// (after the start or a backslash, before a backslash or the end); npos when none.
std::size_t FindWholeComponent(std::string_view path, std::string_view component)
{
    // Adding to p instead of subtracting sizes avoids unsigned wraparound when the component is
    // longer than the path.
    for (std::size_t p = 0; p + component.size() <= path.size(); ++p) {
        const bool starts = p == 0 || path[p - 1] == '\\';
        const std::size_t end = p + component.size();
        const bool ends = end == path.size() || path[end] == '\\';
        if (starts && ends && EqualsNoCase(path.substr(p, component.size()), component))
            return p;
    }
    return std::string_view::npos;
}

} // namespace

std::string EditorCore::MakeRelativePath(std::string_view path, std::string_view folder) const
{
    if (path.size() > folder.size() && path[folder.size()] == '\\' && EqualsNoCase(path.substr(0, folder.size()), folder))
        return WithoutLastFour(path.substr(folder.size() + 1));
    const std::size_t slash = folder.rfind('\\');
    const std::string_view component = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    // With folder "C:\game\textures", the path "D:\old\textures\wall\brick.tga" has the component
    // at 7, so start is 7 + 8 + 1 = 16 and the result is "wall\brick".
    const std::size_t found = FindWholeComponent(path, component);
    // Absent: the characters after the component's length, as if found at -1.
    const std::size_t start = found == std::string_view::npos ? component.size() : found + component.size() + 1;
    // A path ending in the component puts start one past its size, where substr would throw; the
    // clamp gives an empty name.
    return WithoutLastFour(path.substr(std::min(start, path.size())));
}

std::string EditorCore::MakeTextureRelative(std::string_view path) const
{
    std::string name = MakeRelativePath(path, textureFolder);
    // In one-directory mode a bare "brick" becomes "\brick".
    if (oneDirectory && name.find('\\') == std::string::npos)
        name.insert(0, "\\");
    return name;
}

std::string EditorCore::MakeParticleRelative(std::string_view path) const
{
    return MakeRelativePath(path, particleFolder);
}

std::string EditorCore::MakeSoundRelative(std::string_view path) const
{
    return MakeRelativePath(path, soundsFolder);
}

std::string EditorCore::GetTextureFilePath(std::string_view name) const
{
    return textureFolder + "\\" + std::string(name) + ".tga";
}

std::string EditorCore::GetParticleFilePath(std::string_view name) const
{
    return particleFolder + "\\" + std::string(name) + ".psf";
}

bool EditorCore::IsFileReadOnly(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    // The failure value has every bit set, so it would pass the read-only test by itself.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void EditorCore::SetFileReadOnly(const char* path, bool on)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesA(path, on ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY);
}
