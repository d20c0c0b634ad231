#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// An open POSIX file descriptor, closed on destruction. Reads and writes loop
// over short transfers and EINTR.
class WinFile {
public:
    WinFile() = default;
    explicit WinFile(int descriptor) : fd_(descriptor) {}
    ~WinFile() { Close(); }
    WinFile(WinFile&& other) noexcept : fd_(other.Release()) {}
    WinFile& operator=(WinFile&& other) noexcept;
    WinFile(const WinFile&) = delete;
    WinFile& operator=(const WinFile&) = delete;

    // An existing regular file of a Windows path, opened for reading.
    // Directories, FIFOs and devices are refused, as CreateFile refuses them.
    static WinFile OpenForReading(std::string_view windowsPath);
    // The same for a POSIX path as it stands, without a lookup of its case.
    static WinFile OpenRegularForReading(const std::string& posixPath);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int Release();
    void Close();

    // Bytes transferred; fewer than n only at the end of the file or on an error.
    std::size_t Read(void* buffer, std::size_t n);
    std::size_t Write(const void* buffer, std::size_t n);
    // The bytes from the position to the end; none when the file is not open
    // or a read fails (errno says why).
    std::optional<std::string> ReadRest();
    // Reads at an offset without moving the position (pread).
    std::size_t ReadAt(void* buffer, std::size_t n, std::int64_t offset) const;
    // lseek; the new position or -1.
    std::int64_t Seek(std::int64_t offset, int whence);
    // The file's size, or -1.
    std::int64_t Size() const;

private:
    int fd_ = -1;
};

// pread of n bytes at an offset of any descriptor, looping over short reads
// and EINTR; the bytes read.
std::size_t ReadFileAt(int fd, void* buffer, std::size_t n, std::int64_t offset);

// "Read-only" as Windows means it: no write bit at all. Checked explicitly so
// that the rule holds for root, whom access(W_OK) never refuses.
constexpr bool IsReadOnlyMode(mode_t mode)
{
    return (mode & 0222) == 0;
}
