#include "testing/FuzzScratchFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of the current directory, named by a relative path: looking its
// files up then lists only the current directory, never the machine's own
// folders ("/", the temporary folder), whose entries would steer the coverage
// and with it the mutations. The fixed name gives every run the same lookups;
// a second process in the same directory (libFuzzer's -jobs) takes a name with
// its id.
std::string MakeFolder()
{
    const char* shared = "fuzz-scratch";
    if (mkdir(shared, 0700) == 0)
        return shared;
    if (errno != EEXIST)
        throw std::runtime_error(std::string("can't make ") + shared);
    char own[32];
    std::snprintf(own, sizeof own, "%s-%010d", shared, static_cast<int>(getpid()));
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored); // left by an earlier process of that id
    if (mkdir(own, 0700) != 0)
        throw std::runtime_error(std::string("can't make ") + own);
    return own;
}

struct ScratchFolder {
    std::string path = MakeFolder();

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

std::string FuzzScratchFile(const char* name)
{
    static ScratchFolder folder;
    return folder.path + "/" + name;
}
