#include "platform/win32/CurrentDirectory.h"

#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool WorkingDirectory(std::string& out)
{
    out.assign(256, '\0');
    while (!getcwd(out.data(), out.size())) {
        if (errno != ERANGE)
            return false;
        out.resize(out.size() * 2);
    }
    out.resize(out.find('\0'));
    return true;
}

} // namespace

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    std::string path;
    if (!WorkingDirectory(path))
        return 0;
    path = WindowsFormOf(path);
    if (path.size() + 1 > size || !buffer)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

BOOL SetCurrentDirectoryA(const char* path)
{
    if (!path || !*path)
        return FALSE;
    const ResolvedPath resolved = ResolvePath(path);
    if (!resolved.exists)
        return FALSE;
    return chdir(resolved.path.c_str()) == 0 ? TRUE : FALSE;
}
