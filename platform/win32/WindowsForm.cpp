#include "platform/mfc/UserPaths.h"

#include <algorithm>

std::string WindowsFormOf(const std::string& posixPath)
{
    std::string path = posixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
