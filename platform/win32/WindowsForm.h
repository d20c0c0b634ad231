#pragma once
#include <string>
#include <string_view>

// A file system path in the Windows form the editor keeps (paths the user
// picked, folders in the settings): backslashes for separators. ResolvePath
// maps it back onto the file system.
std::string WindowsFormOf(std::string_view posixPath);

// A text with paths in the Windows form (a title, a recent file, a message)
// as a person reads it here: '/' for separators. Only what is shown goes
// through it; what a person types goes back through WindowsFormOf.
std::string ShownFormOf(std::string_view windowsText);
