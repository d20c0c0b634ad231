#include "platform/win32/WindowsForm.h"

#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Characters no path in a text runs through.
bool EndsPathInText(char c)
{
    return IsSeparator(c) || c == '"' || c == '\'' || c == '\n' || c == '\r' || c == '\t' || c == '<' || c == '>'
        || c == '|';
}

// Where a name may end inside a text: before a blank or punctuation.
bool MayEndName(char next)
{
    return !std::isalnum(static_cast<unsigned char>(next)) && next != '_' && next != '-';
}

bool FollowsBoundary(std::string_view text, std::size_t at)
{
    if (at == 0)
        return true;
    const char before = text[at - 1];
    return std::isspace(static_cast<unsigned char>(before)) || std::string_view("\"'(<[=:,;").find(before) !=
                                                                   std::string_view::npos;
}

bool StartsPath(std::string_view text, std::size_t at)
{
    if (!FollowsBoundary(text, at))
        return false;
    const std::string_view rest = text.substr(at);
    const std::size_t dots = rest.starts_with("..") ? 2 : rest.starts_with(".") ? 1 : 0;
    if (dots > 0)
        return rest.size() > dots && IsSeparator(rest[dots]);
    return rest.size() > 1 && IsSeparator(rest[0]) && !IsSeparator(rest[1])
        && !std::isspace(static_cast<unsigned char>(rest[1]));
}

std::string ParentOf(const std::string& directory)
{
    const std::size_t slash = directory.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

struct DiskName {
    std::size_t length = 0; // of the text the name covers; 0 when none is on disk
    std::string name;
};

// The entry of `directory` that `candidate` names, or (when `whole` is
// false) its longest leading part that ends where a name may end. The
// listing is read afresh at most once, for the first miss.
DiskName FindOnDisk(const std::string& directory, std::string_view candidate, bool whole)
{
    DirectoryCache& cache = GetDirectoryCache();
    for (std::size_t length = candidate.size(); length > 0; --length) {
        if (length < candidate.size() && (whole || !MayEndName(candidate[length])))
            continue;
        std::string name = cache.FindName(directory, candidate.substr(0, length), length == candidate.size());
        if (!name.empty())
            return {length, std::move(name)};
    }
    return {};
}

// Appends the path at text[start] as a person reads it; returns where the
// path ends. In a text (`inText`) the path also ends where its last
// component stops being a name on disk.
std::size_t AppendShownPath(std::string_view text, std::size_t start, bool inText, std::string& shown)
{
    std::size_t at = start;
    std::string directory = IsSeparator(text[at]) ? "/" : ResolvePath(".").path;
    bool onDisk = true; // `directory` was found
    if (IsSeparator(text[at])) {
        shown += '/';
        ++at;
    }
    while (true) {
        std::size_t end = at;
        while (end < text.size() && !(inText ? EndsPathInText(text[end]) : IsSeparator(text[end])))
            ++end;
        const std::string_view candidate = text.substr(at, end - at);
        const bool more = end < text.size() && IsSeparator(text[end]);
        std::size_t taken = candidate.size();
        std::string name(candidate);
        if (candidate == "..") {
            directory = ParentOf(directory);
        } else if (candidate != "." && !candidate.empty() && onDisk) {
            DiskName found = FindOnDisk(directory, candidate, !inText || more);
            if (found.length > 0) {
                taken = found.length;
                name = std::move(found.name);
                directory = JoinPosixPath(directory, name);
            } else {
                onDisk = false;
            }
        }
        shown += name;
        if (taken < candidate.size())
            return at + taken;
        if (!more)
            return end;
        shown += '/';
        at = end + 1;
    }
}

} // namespace

std::string WindowsFormOf(std::string_view posixPath)
{
    std::string path(posixPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ShownPathOf(std::string_view path)
{
    std::string shown;
    if (!path.empty())
        AppendShownPath(path, 0, false, shown);
    return shown;
}

std::string ShownFormOf(std::string_view windowsText)
{
    std::string shown;
    std::size_t at = 0;
    while (at < windowsText.size()) {
        if (StartsPath(windowsText, at))
            at = AppendShownPath(windowsText, at, true, shown);
        else
            shown += windowsText[at++];
    }
    return shown;
}
