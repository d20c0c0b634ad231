/*
 * Turns separators one way or the other and finds how the disk spells a path. PathAsOnDisk walks
 * the components from left to right and keeps two strings: the directory reached so far, used for
 * lookups, and the text it returns.
 */
#include "platform/win32/WindowsForm.h"

#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include <algorithm>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string ParentOf(const std::string& directory)
{
    // "/a/b" gives "/a"; "/a" gives "/", and the root stays its own parent.
    const std::size_t slash = directory.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

} // namespace

std::string WindowsFormOf(std::string_view posixPath)
{
    std::string path(posixPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string PathAsOnDisk(std::string_view path)
{
    if (path.empty())
        return {};
    DirectoryCache& cache = GetDirectoryCache();
    std::string directory = IsSeparator(path.front()) ? "/" : ResolvePathOnDisk(".").path;
    bool onDisk = true; // `directory` was found
    std::string named;
    std::size_t at = 0;
    // Running up to and including size() gives a trailing separator one last, empty component,
    // which adds nothing.
    while (at <= path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view component = path.substr(at, end - at);
        std::string name(component);
        if (component == "..") {
            directory = ParentOf(directory);
        } else if (component != "." && !component.empty() && onDisk) {
            // After the first name that is not found, onDisk stays false and later names are
            // copied as given.
            std::string found = cache.ConfirmName(directory, component);
            onDisk = !found.empty();
            if (onDisk) {
                name = std::move(found);
                directory = JoinPosixPath(directory, name);
            }
        }
        named += name;
        if (end < path.size())
            named += path[end];
        at = end + 1;
    }
    return named;
}

std::string ShownFormOf(std::string_view text)
{
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

std::string ShownPathOf(std::string_view path)
{
    return ShownFormOf(PathAsOnDisk(path));
}
