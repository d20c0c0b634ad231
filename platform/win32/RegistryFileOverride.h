#pragma once
#include <optional>
#include <string>

// Points the registry store at `file` for its lifetime (through
// DRAVOLINTH_REGISTRY_FILE); the previous setting is restored.
class RegistryFileOverride {
public:
    explicit RegistryFileOverride(const std::string& file);
    ~RegistryFileOverride();
    RegistryFileOverride(const RegistryFileOverride&) = delete;
    RegistryFileOverride& operator=(const RegistryFileOverride&) = delete;

private:
    std::optional<std::string> previous_;
};
