#pragma once
#include "platform/win32/WinTypes.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The contents of the registry store: keys below HKEY_CURRENT_USER with
// typed values. Key and value names compare without regard to case and keep
// the case they were created with; values keep their type and exact bytes.

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKeyData {
    std::string path; // "Software\Brakmoor"; "" is HKEY_CURRENT_USER itself
    std::vector<RegistryValue> values; // in the order they were first set
    bool operator==(const RegistryKeyData&) const = default;
};

// Keys by folded path (see FoldRegistryPath). The root key "" always exists.
class RegistryTree {
public:
    RegistryTree();

    const RegistryKeyData* Find(std::string_view folded) const;
    RegistryKeyData* Find(std::string_view folded);

    // Creates the key at parent\relative with every missing key on the way;
    // returns the new key's folded path.
    std::string Create(std::string_view parentFolded, const std::vector<std::string>& relative);
    // Removes a key without subkeys (not the root).
    void Remove(std::string_view folded);

    // Direct subkeys in the order of their folded names.
    std::vector<const RegistryKeyData*> Subkeys(std::string_view folded) const;
    bool HasSubkeys(std::string_view folded) const;

    const std::map<std::string, RegistryKeyData>& Keys() const { return keys_; }
    bool operator==(const RegistryTree&) const = default;

private:
    std::map<std::string, RegistryKeyData> keys_;
};

// "Software\Brakmoor" -> "software\brakmoor" (ASCII folding).
std::string FoldRegistryPath(std::string_view path);
// The path's components; false when one is empty, longer than 255
// characters or holds a control byte. An empty path has no components.
bool SplitRegistryPath(std::string_view path, std::vector<std::string>& components);
bool HasControlByte(std::string_view text);
// Joins a folded parent path and a component.
std::string JoinRegistryPath(std::string_view parent, std::string_view name);
// The last component of a path.
std::string_view RegistryKeyName(std::string_view path);

const RegistryValue* FindRegistryValue(const RegistryKeyData& key, std::string_view name);
void SetRegistryValue(RegistryKeyData& key, RegistryValue value);
bool RemoveRegistryValue(RegistryKeyData& key, std::string_view name);
