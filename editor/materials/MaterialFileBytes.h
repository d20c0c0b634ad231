#pragma once
#include <optional>
#include <string>

// A material file's bytes; none when it cannot be read.
std::optional<std::string> ReadMaterialBytes(const std::string& path);
// Replaces the file only when every byte was written.
bool WriteMaterialBytes(const std::string& path, const std::string& bytes);
// A file that holds other bytes than the editor last read or wrote was
// changed outside the editor; a missing one was not.
bool ChangedOutside(const std::optional<std::string>& file, const std::optional<std::string>& known);
