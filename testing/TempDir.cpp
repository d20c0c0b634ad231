/*
 * Gives a test its own working folder, plus small helpers to read, write and inspect files. The
 * constructor remembers the current directory before switching, and the destructor goes back
 * before deleting.
 */
#include "testing/TempDir.h"

#include "platform/win32/WindowsForm.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() : previous_(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dravolinth-test-XXXXXX").string();
    // mkdtemp puts the chosen name into `pattern` itself.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir()
{
    // Cleanup failures are swallowed, since a destructor must not throw.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

unsigned FileModeBits(const char* path)
{
    struct stat info {};
    if (::stat(path, &info) != 0)
        return 0;
    // The mask drops the file type: 0100644 becomes 0644.
    return info.st_mode & 07777;
}

std::string WindowsForm(const std::filesystem::path& path)
{
    return WindowsFormOf(path.string());
}
