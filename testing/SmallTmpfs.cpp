/*
 * Gives a test a small disk of its own that it can fill up and empty again. The constructor mounts
 * it and keeps the error text if that fails. Fill and Free work on one filler file and don't check
 * the mount, so test Mounted() before calling Fill.
 */
#include "testing/SmallTmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr const char* kFillerName = "filler";

} // namespace

SmallTmpfs::SmallTmpfs(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder)
{
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_)
        refusal_ = std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs()
{
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallTmpfs::Fill()
{
    const int file = ::open((folder_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    const char block[4096] = {};
    while (::write(file, block, sizeof block) > 0) {
    }
    // A whole block may no longer fit where single bytes still do.
    while (::write(file, block, 1) > 0) { // the last page's rest
    }
    ::close(file);
}

void SmallTmpfs::Free()
{
    std::filesystem::remove(folder_ / kFillerName);
}
