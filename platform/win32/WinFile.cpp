/*
 * Gives a POSIX descriptor a single owner and turns partial reads and writes into whole ones.
 * Windows paths are resolved through the directory cache first and POSIX paths are taken as given,
 * but both are opened by OpenRegularFile. Transfers of a given size share the Transfer loop;
 * ReadRest has its own, because it must tell a failure from the end of the file.
 */
#include "platform/win32/WinFile.h"

#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NONBLOCK keeps a FIFO from blocking the open; it is refused right after.
int OpenRegularFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so it describes the very file
    // that will be read. Setting errno after close keeps close from changing it, and a value other
    // than ENOENT keeps OpenForReading from trying again.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    // The other flags are read back first so that only O_NONBLOCK is dropped.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Repeats one transfer of the bytes not yet moved until all n are moved, the
// file ends or an error other than EINTR comes; the bytes moved.
template <typename Step>
std::size_t Transfer(std::size_t n, Step step)
{
    std::size_t done = 0;
    while (done < n) {
        // step gets the count already moved and goes on from there: with n = 10 and a first
        // transfer of 4, the second asks for 6 bytes at position 4.
        ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

} // namespace

WinFile& WinFile::operator=(WinFile&& other) noexcept
{
    // Without this test a self-move would close the descriptor before Release could hand it over.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

WinFile WinFile::OpenForReading(std::string_view windowsPath)
{
    ResolvedPath resolved = ResolvePath(windowsPath);
    if (resolved.path.empty())
        return WinFile();
    int fd = OpenRegularFile(resolved.path);
    // A second attempt makes sense only when the lookup found the name and the open did not; a
    // name that was not found fails at once.
    if (fd < 0 && errno == ENOENT && resolved.exists) {
        // The listing was stale: the file went away or changed its case.
        GetDirectoryCache().Forget(resolved.directory);
        fd = OpenRegularFile(ResolvePath(windowsPath).path);
    }
    return WinFile(fd);
}

WinFile WinFile::OpenRegularForReading(const std::string& posixPath)
{
    return WinFile(OpenRegularFile(posixPath));
}

int WinFile::Release()
{
    // Ownership passes to the caller. The -1 left behind makes a later Close do nothing, which the
    // move operations rely on.
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void WinFile::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

std::size_t WinFile::Read(void* buffer, std::size_t n)
{
    auto* bytes = static_cast<char*>(buffer);
    return Transfer(n, [&](std::size_t done) { return read(fd_, bytes + done, n - done); });
}

std::optional<std::string> WinFile::ReadRest()
{
    if (fd_ < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // Only a real end of file returns the bytes; those gathered before an error are dropped,
        // so a truncated text is not taken for the whole.
        if (n == 0)
            return bytes;
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            return std::nullopt;
    }
}

std::size_t WinFile::ReadAt(void* buffer, std::size_t n, std::int64_t offset) const
{
    return ReadFileAt(fd_, buffer, n, offset);
}

std::size_t ReadFileAt(int fd, void* buffer, std::size_t n, std::int64_t offset)
{
    if (offset < 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    return Transfer(n, [&](std::size_t done) {
        // pread does not move the file position, so the offset itself must advance by what is
        // done.
        return pread(fd, bytes + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    });
}

std::size_t WinFile::Write(const void* buffer, std::size_t n)
{
    const auto* bytes = static_cast<const char*>(buffer);
    return Transfer(n, [&](std::size_t done) { return write(fd_, bytes + done, n - done); });
}

std::int64_t WinFile::Seek(std::int64_t offset, int whence)
{
    return fd_ < 0 ? -1 : lseek(fd_, offset, whence);
}

std::int64_t WinFile::Size() const
{
    struct stat info {};
    return fd_ >= 0 && fstat(fd_, &info) == 0 ? info.st_size : -1;
}
