#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// A fresh temporary folder that becomes the current directory for its
// lifetime; the previous current directory is restored and the folder removed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Whole-file helpers for fixtures.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// The file's permission bits (with set-id and sticky), 0 when it is missing.
unsigned FileModeBits(const char* path);
// The path with backslashes, as the editor's settings hold folders.
std::string WindowsForm(const std::filesystem::path& path);
