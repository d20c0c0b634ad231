#pragma once
#include <string>

// An absolute path to a file named `name` in a private temporary folder that
// lives until the process ends. For fuzz targets, which must not change the
// current directory (libFuzzer reads and writes its corpus relative to it).
std::string FuzzScratchFile(const char* name);
