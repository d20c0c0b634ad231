#pragma once
#include <string>
#include <string_view>

// A file system path in the Windows form the editor keeps (paths the user
// picked, folders in the settings): backslashes for separators. ResolvePath
// maps it back onto the file system.
std::string WindowsFormOf(std::string_view posixPath);
