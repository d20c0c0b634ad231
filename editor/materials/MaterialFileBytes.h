#pragma once
#include <optional>
#include <string>

// A material file's bytes; none when it cannot be read.
std::optional<std::string> ReadMaterialBytes(const std::string& path);
// Replaces the file only when every byte was written.
bool WriteMaterialBytes(const std::string& path, const std::string& bytes);
