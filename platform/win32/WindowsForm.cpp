#include "platform/win32/WindowsForm.h"

#include <algorithm>

std::string WindowsFormOf(std::string_view posixPath)
{
    std::string path(posixPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ShownFormOf(std::string_view windowsText)
{
    std::string text(windowsText);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}
