#pragma once
#include <string>
#include <string_view>

// Windows paths as the system builds them (".\Textures\Rock\Stone.TGA":
// backslashes, relative to the current directory) mapped onto the real
// Linux tree. Both separators are accepted; "." components are dropped and
// ".." removes the preceding one. Each component is resolved without regard
// to case: the exact name when it exists, else a deterministic case-folded
// match, so a file made on Windows is found whatever case the path uses.
struct ResolvedPath {
    std::string path;          // absolute POSIX path, empty for an empty input
    std::string directory;     // the resolved parent of the last component
    std::string name;          // the last component: its real name when found, else as given
    bool exists = false;       // every component was found
    bool parentExists = false; // every component but the last was found
};

// Lookups that only read take the directory cache's listings as they are.
ResolvedPath ResolvePath(std::string_view windowsPath);

// ResolvePath for a path about to be written, or asked or answered about in
// a dialog, where a listing that another program made stale must not decide:
// the current directory is confirmed as the process's own
// (ConfirmedPosixDirectory) and every name on the disk
// (DirectoryCache::ConfirmName).
ResolvedPath ResolvePathOnDisk(std::string_view windowsPath);

// ResolvePath(windowsPath).path.
std::string ToPosixPath(std::string_view windowsPath);
