#pragma once

// A fuzz input is a base mesh file, optionally followed by this separator and
// the file of level 1.
constexpr char kLevelFileSeparator[] = "\n--lod1--\n";
