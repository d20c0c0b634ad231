#pragma once
#include <string>

// output.pck in the current folder: every .ani file below it, packed by the
// pack's builder.
bool WriteSamplePack(std::string& error);
