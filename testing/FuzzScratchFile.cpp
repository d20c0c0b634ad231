#include "testing/FuzzScratchFile.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

struct ScratchFolder {
    std::string path = (std::filesystem::temp_directory_path() / "dravolinth-fuzz-XXXXXX").string();

    ScratchFolder()
    {
        if (!mkdtemp(path.data()))
            throw std::runtime_error("mkdtemp failed");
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
