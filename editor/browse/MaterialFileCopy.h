#pragma once
#include <string>

enum class MaterialCopy { kCopied, kSameFile, kReadOnlyTarget, kFailed };

// Copies a material file over the target and makes the copy writable. A
// read-only target is refused with a message; a copy onto the file itself
// does nothing.
MaterialCopy CopyMaterialFile(const std::string& source, const std::string& target);
