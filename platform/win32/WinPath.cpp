/*
 * Resolves a path in two stages: as text, where separators split it and "." and ".." are worked
 * off, then name by name against directory listings, starting from the root or the current
 * directory. Both public resolvers make the same walk and differ only in whether listings and
 * current directory are taken as they are or confirmed. After the first name that is not found the
 * rest is appended as given, so a file yet to be created still gets a full path.
 */
#include "platform/win32/WinPath.h"

#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/DirectoryCache.h"

#include <algorithm>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string_view> SplitComponents(std::string_view path)
{
    std::vector<std::string_view> components;
    components.reserve(1 + std::count_if(path.begin(), path.end(), IsSeparator));
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing before it to remove stays in the list for ApplyLeadingParents:
            // "a\..\..\b" becomes "..", "b".
            if (!components.empty() && components.back() != "..")
                components.pop_back();
            else
                components.push_back(part);
        } else if (!part.empty() && part != ".") {
            components.push_back(part);
        }
        start = end + 1;
    }
    return components;
}

// Climbs out of `base` for every leading "..".
std::size_t ApplyLeadingParents(std::string& base, const std::vector<std::string_view>& components)
{
    std::size_t i = 0;
    for (; i < components.size() && components[i] == ".."; ++i) {
        std::size_t slash = base.find_last_of('/');
        // Never shrinks below "/": "/home/u" becomes "/home", that becomes "/", and a further ".."
        // stays there.
        base.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
    }
    return i;
}

enum class Listings { Cached, ConfirmedOnDisk };

ResolvedPath Resolve(std::string_view windowsPath, Listings listings)
{
    ResolvedPath result;
    if (windowsPath.empty())
        return result;
    const bool confirm = listings == Listings::ConfirmedOnDisk;
    std::string_view base = "/";
    if (!IsSeparator(windowsPath.front()))
        base = confirm ? ConfirmedPosixDirectory() : CurrentPosixDirectory();
    std::string current;
    current.reserve(base.size() + 1 + windowsPath.size()); // what the components can add
    current = base;
    std::vector<std::string_view> components = SplitComponents(windowsPath);
    std::size_t i = ApplyLeadingParents(current, components);

    DirectoryCache& cache = GetDirectoryCache();
    bool found = true;
    result.parentExists = true;
    for (; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        std::string name;
        if (found)
            name = confirm ? cache.ConfirmName(current, components[i]) : cache.FindName(current, components[i]);
        // found never turns true again, so nothing below a missing directory is looked up. For
        // "a\b\c" with b missing, both flags end false; with only c missing, parentExists stays
        // true.
        if (name.empty()) {
            found = false;
            name = components[i];
            if (!last)
                result.parentExists = false;
        }
        // Must come before the name is appended, while current is still the parent.
        if (last) {
            result.directory = current;
            result.name = name;
        }
        // The root already ends in a slash; a second one would give "//tmp".
        if (current.back() != '/')
            current += '/';
        current += name;
    }
    // No name was left to walk, as for "\" or ".": the starting directory itself is the result and
    // name stays empty.
    if (result.directory.empty())
        result.directory = current;
    result.path = std::move(current);
    result.exists = found;
    return result;
}

} // namespace

ResolvedPath ResolvePath(std::string_view windowsPath)
{
    return Resolve(windowsPath, Listings::Cached);
}

ResolvedPath ResolvePathOnDisk(std::string_view windowsPath)
{
    return Resolve(windowsPath, Listings::ConfirmedOnDisk);
}

std::string ToPosixPath(std::string_view windowsPath)
{
    return ResolvePath(windowsPath).path;
}
