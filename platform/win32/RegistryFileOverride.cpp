/*
 * Sets the variable for the whole process and puts back its earlier state, set or unset, so nested
 * overrides must end in reverse order.
 */
#include "platform/win32/RegistryFileOverride.h"

#include <cstdlib>

namespace {
constexpr const char* kVariable = "DRAVOLINTH_REGISTRY_FILE";
}

RegistryFileOverride::RegistryFileOverride(const std::string& file)
{
    if (const char* old = std::getenv(kVariable))
        previous_ = old;
    setenv(kVariable, file.c_str(), 1);
}

RegistryFileOverride::~RegistryFileOverride()
{
    if (previous_)
        setenv(kVariable, previous_->c_str(), 1);
    else
        unsetenv(kVariable);
}
