/*
 * Names the temporary files of atomic saves and removes those whose writing process has gone. The
 * name carries all that the cleanup needs to know: AtomicTempNameFor appends mark, machine,
 * process id and count, and WriterOn takes them off again from the right. The two must change
 * together, and both rely on AtomicTempMachineName giving the same answer.
 */
#include "platform/win32/AtomicTempFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempMark = "~dravolinth-save~";
constexpr char kSeparator = '~';
// The longest file name most file systems take.
constexpr std::size_t kNameMax = 255;

bool AllDigits(std::string_view text)
{
    // Ten digits hold every 32-bit number, and the limit keeps the later conversion within a
    // 64-bit long.
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Cuts the last field off `rest` (after its last separator).
std::string_view TakeLastField(std::string_view& rest)
{
    const std::size_t separator = rest.rfind(kSeparator);
    if (separator == std::string_view::npos)
        return {};
    const std::string_view field = rest.substr(separator + 1);
    rest = rest.substr(0, separator);
    return field;
}

// The process id of a temporary name that the machine wrote, or 0 for any
// other name.
pid_t WriterOn(std::string_view machineName, std::string_view name)
{
    if (name.size() < 2 || name[0] != '.')
        return 0;
    // Fields are read from the right because the user's file name may itself contain separators.
    // ".a~b~dravolinth-save~host~42~7" gives 7, 42 and host, and leaves ".a~b~dravolinth-save".
    std::string_view rest = name;
    const std::string_view count = TakeLastField(rest);
    const std::string_view pid = TakeLastField(rest);
    const std::string_view machine = TakeLastField(rest);
    if (!AllDigits(count) || !AllDigits(pid) || machine != machineName)
        return 0;
    // The mark's closing separator went with the machine field, so the comparison leaves it out.
    // The 2 below stands for the leading dot and at least one character of the name.
    const std::string_view mark = kTempMark.substr(0, kTempMark.size() - 1);
    if (rest.size() < mark.size() + 2 || rest.substr(rest.size() - mark.size()) != mark)
        return 0;
    const long value = std::atol(std::string(pid).c_str());
    // Zero and negative ids must not get through, because kill takes them as process groups;
    // 4294967295 has ten digits but is refused here.
    return value > 0 && value <= INT_MAX ? static_cast<pid_t>(value) : 0;
}

bool Running(pid_t pid)
{
    // Signal 0 only tests for existence. A failure other than ESRCH, such as EPERM for another
    // user's process, still counts as running, so in doubt the file stays.
    return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;
}

// Characters a file name keeps everywhere; the separator is none of them.
bool KeptInName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

} // namespace

std::string AtomicTempMachineName()
{
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, so a name that was cut still ends.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        return "_";
    std::string name = host;
    // A separator in the host name would shift the fields that WriterOn reads.
    for (char& c : name)
        if (!KeptInName(c))
            c = '_';
    return name;
}

std::string AtomicTempNameFor(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    const std::string tail = std::string(kTempMark) + AtomicTempMachineName() + kSeparator +
                             std::to_string(getpid()) + kSeparator + std::to_string(counter++);
    // a long name is cut, so that the temporary one is still a valid name
    const std::size_t room = kNameMax > tail.size() + 1 ? kNameMax - tail.size() - 1 : 1;
    // Only the user's part is cut: a 40-byte tail leaves room for 214 bytes, and the dot brings
    // the total to 255.
    return "." + name.substr(0, room) + tail;
}

std::vector<std::string> RemoveStaleAtomicTempFiles(const std::string& directory)
{
    std::vector<std::string> removed;
    const std::string machine = AtomicTempMachineName();
    DIR* folder = opendir(directory.c_str());
    if (!folder)
        return removed;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        const pid_t writer = WriterOn(machine, name);
        struct stat info {};
        // Links are not followed, so a link or folder that bears such a name is left alone.
        if (writer <= 0 || Running(writer) || fstatat(dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (unlinkat(dirfd(folder), name.c_str(), 0) == 0)
            removed.push_back(name);
    }
    closedir(folder);
    return removed;
}
