#include "platform/win32/AtomicTempFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempMark = ".tmp-";

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id of a temporary name, or 0 when the name is none.
pid_t WriterOf(std::string_view name)
{
    const std::size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return 0;
    const std::string_view rest = name.substr(mark + kTempMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)) ||
        dash > 9)
        return 0;
    return static_cast<pid_t>(std::atol(std::string(rest.substr(0, dash)).c_str()));
}

bool Running(pid_t pid)
{
    return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

std::string AtomicTempNameFor(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    return "." + name + std::string(kTempMark) + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::vector<std::string> RemoveStaleAtomicTempFiles(const std::string& directory)
{
    std::vector<std::string> removed;
    DIR* folder = opendir(directory.c_str());
    if (!folder)
        return removed;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        const pid_t writer = WriterOf(name);
        struct stat info {};
        if (writer <= 0 || Running(writer) || fstatat(dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (unlinkat(dirfd(folder), name.c_str(), 0) == 0)
            removed.push_back(name);
    }
    closedir(folder);
    return removed;
}
