#pragma once
#include <string>
#include <string_view>

// A file system path in the Windows form the editor keeps (paths the user
// picked, folders in the settings): backslashes for separators. ResolvePath
// maps it back onto the file system.
std::string WindowsFormOf(std::string_view posixPath);

// A path (in either form) as a person reads it here: '/' for separators, and
// each leading component that exists on disk in the case the disk has.
// Every path shown to a person goes through it; what a person types goes
// back through WindowsFormOf.
std::string ShownPathOf(std::string_view path);

// A text with paths in it (a title, a message, a status-bar text) with each
// path as ShownPathOf shows it. A path starts the text or follows a blank, a
// quote or a bracket, and begins with a separator, ".\" or "..\"; other text,
// such as the names inside the game's data ("crate\crate"), stays as it is.
std::string ShownFormOf(std::string_view windowsText);
