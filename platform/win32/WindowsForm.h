#pragma once
#include <string>
#include <string_view>

// A file system path in the Windows form the editor keeps (paths the user
// picked, folders in the settings): backslashes for separators. ResolvePath
// maps it back onto the file system.
std::string WindowsFormOf(std::string_view posixPath);

// A path the program resolves on this machine (absolute, or relative to the
// current directory) with each leading component that exists named as the
// disk names it now (each name confirmed on the disk, as the texts that
// name a file ask or tell about it); the separators and the rest stay as
// given. The place that puts such a path into a text calls it: nothing else
// looks a text's paths up on disk.
std::string PathAsOnDisk(std::string_view path);

// A text as a person reads it (a title, a message, a status-bar text, a log
// line): every backslash a '/', the names inside the game's data
// ("crate\crate") among them. Nothing is looked up on disk.
std::string ShownFormOf(std::string_view text);

// ShownFormOf(PathAsOnDisk(path)), for a place that shows a path alone.
std::string ShownPathOf(std::string_view path);
