#pragma once
#include "platform/win32/RegistryFileOverride.h"

#include <filesystem>
#include <optional>

// Points the registry store at a fresh file in a temporary folder for its
// lifetime (through DRAVOLINTH_REGISTRY_FILE); the previous setting is
// restored and the folder removed.
class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    // The store file (it exists once something was written).
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::optional<RegistryFileOverride> override_;
};
