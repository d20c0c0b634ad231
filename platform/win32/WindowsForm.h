#pragma once
#include <string>

// A path that the user picked (in a dialog, by dropping a file) in the
// Windows form the editor keeps: backslashes for separators. The win32 layer
// maps it back onto the file system.
std::string WindowsFormOf(const std::string& posixPath);
