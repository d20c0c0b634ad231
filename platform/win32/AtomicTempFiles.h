#pragma once
#include <string>
#include <vector>

// The temporary files of atomic writes: ".<name>.tmp-<process id>-<n>" beside
// the file they are to replace.

// A fresh temporary name for the file of that name.
std::string AtomicTempNameFor(const std::string& name);

// Removes from the folder the temporary files of writes whose process no
// longer runs (a save that was killed); returns the names removed.
std::vector<std::string> RemoveStaleAtomicTempFiles(const std::string& directory);
