#pragma once
#include <optional>
#include <string>

class AtomicFile;

// The outcome of writing a file: ok, or the system's reason why not.
struct WriteResult {
    bool ok = true;
    std::string failure;
    explicit operator bool() const { return ok; }
};

// A material file's bytes; none when it cannot be read.
std::optional<std::string> ReadMaterialBytes(const std::string& path);
// Replaces the file only when every byte was written.
WriteResult WriteMaterialBytes(const std::string& path, const std::string& bytes);
// Writes the bytes into the file and commits it, when it opened.
WriteResult CommitBytes(AtomicFile& file, bool opened, const std::string& bytes);
// Notes a write of the material file; true for a failure that is the first
// since a write of the file last succeeded (the one to tell).
bool NoteMaterialWrite(const std::string& path, const WriteResult& write);
// A file that holds other bytes than the editor last read or wrote was
// changed outside the editor; a missing one was not.
bool ChangedOutside(const std::optional<std::string>& file, const std::optional<std::string>& known);
