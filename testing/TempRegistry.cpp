/*
 * Makes a temporary folder and keeps a registry override on a file in it.
 */
#include "testing/TempRegistry.h"

#include <cstdlib>
#include <stdexcept>

TempRegistry::TempRegistry()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dravolinth-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    file_ = folder_ / "registry.reg";
    override_.emplace(file_.string());
}

TempRegistry::~TempRegistry()
{
    // The override goes first, so nothing points into the folder during its removal.
    override_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
