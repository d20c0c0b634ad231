#include "testing/FuzzScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Named by the process id in ten digits, so that every run's paths take the
// same branches through case-insensitive hashing and comparison; mkdtemp's
// random letters made the coverage of equal inputs differ between runs.
std::string FolderName()
{
    char name[32];
    std::snprintf(name, sizeof name, "dravolinth-fuzz-%010d", static_cast<int>(getpid()));
    return (std::filesystem::temp_directory_path() / name).string();
}

struct ScratchFolder {
    std::string path = FolderName();

    ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored); // left by an earlier process of that id
        if (mkdir(path.c_str(), 0700) != 0)
            throw std::runtime_error("can't make " + path);
    }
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
