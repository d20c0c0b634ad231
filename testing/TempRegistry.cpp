#include "testing/TempRegistry.h"

#include <cstdlib>
#include <stdexcept>

namespace {
constexpr const char* kVariable = "DRAVOLINTH_REGISTRY_FILE";
}

TempRegistry::TempRegistry()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dravolinth-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    file_ = folder_ / "registry.reg";
    if (const char* old = std::getenv(kVariable))
        previous_ = old;
    setenv(kVariable, file_.c_str(), 1);
}

TempRegistry::~TempRegistry()
{
    if (previous_)
        setenv(kVariable, previous_->c_str(), 1);
    else
        unsetenv(kVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
