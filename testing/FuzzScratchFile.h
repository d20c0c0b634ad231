#pragma once
#include <string>

// A path, relative to the current directory, to a file named `name` in a
// scratch folder there that lives until the process ends. For fuzz targets,
// which must not change the current directory (libFuzzer reads and writes its
// corpus relative to it).
std::string FuzzScratchFile(const char* name);
