/*
 * Keeps the whole hierarchy in one sorted map from folded path to key data, so parent and child
 * are related only through their path text and a key's descendants form one run of neighbouring
 * entries. SplitRegistryPath checks and cuts a path into components, Create folds and joins them
 * into map keys, and Find, Subkeys, HasSubkeys and Remove expect a path that is already folded.
 * The case a key was created with survives only in its path field. Values sit in a vector per key
 * and are searched linearly by the free functions.
 */
#include "platform/win32/RegistryTree.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>

namespace {
constexpr std::size_t kMaxKeyNameLength = 255;

// What every subkey's folded path starts with.
std::string ChildPrefix(std::string_view folded)
{
    // The root gives an empty prefix, which every key matches. For other keys the trailing
    // backslash keeps "software2" from counting as a child of "software".
    return folded.empty() ? std::string() : std::string(folded) + "\\";
}
}

bool HasControlByte(std::string_view text)
{
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and being taken for control bytes.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

RegistryTree::RegistryTree()
{
    keys_.emplace("", RegistryKeyData{});
}

const RegistryKeyData* RegistryTree::Find(std::string_view folded) const
{
    auto it = keys_.find(std::string(folded));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryKeyData* RegistryTree::Find(std::string_view folded)
{
    auto it = keys_.find(std::string(folded));
    return it == keys_.end() ? nullptr : &it->second;
}

std::string RegistryTree::Create(std::string_view parentFolded, const std::vector<std::string>& relative)
{
    std::string folded(parentFolded);
    std::string path = Find(parentFolded) ? Find(parentFolded)->path : std::string();
    for (const std::string& name : relative) {
        folded = JoinRegistryPath(folded, FoldRegistryPath(name));
        // try_emplace leaves a key that is already there untouched, with its values and its
        // original case.
        auto [it, added] = keys_.try_emplace(folded);
        if (added)
            it->second.path = path.empty() ? name : path + "\\" + name;
        // Going on from the stored path gives new children the parent's original case:
        // "SOFTWARE\New" beside an existing "Software" is stored as "Software\New".
        path = it->second.path;
    }
    return folded;
}

void RegistryTree::Remove(std::string_view folded)
{
    // Erases this one entry only. Descendants would stay in the map without a parent, so
    // HasSubkeys must be false beforehand.
    if (!folded.empty())
        keys_.erase(std::string(folded));
}

std::vector<const RegistryKeyData*> RegistryTree::Subkeys(std::string_view folded) const
{
    std::vector<const RegistryKeyData*> result;
    std::string prefix = ChildPrefix(folded);
    // For the root the prefix equals the root's own map key, and upper_bound steps past it. A
    // further backslash marks a deeper descendant: for "software" the scan takes "software\a" and
    // passes over "software\a\b".
    for (auto it = keys_.upper_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it)
        if (it->first.find('\\', prefix.size()) == std::string::npos)
            result.push_back(&it->second);
    return result;
}

bool RegistryTree::HasSubkeys(std::string_view folded) const
{
    std::string prefix = ChildPrefix(folded);
    auto it = keys_.upper_bound(prefix);
    return it != keys_.end() && it->first.starts_with(prefix);
}

std::string FoldRegistryPath(std::string_view path)
{
    std::string folded(path);
    std::transform(folded.begin(), folded.end(), folded.begin(), AsciiToLower);
    return folded;
}

bool SplitRegistryPath(std::string_view path, std::vector<std::string>& components)
{
    components.clear();
    if (path.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view name = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        // An empty name stands for a leading, trailing or doubled backslash. Components found
        // before the bad one stay in the list, so it may be used only when the result is true.
        if (name.empty() || name.size() > kMaxKeyNameLength || HasControlByte(name))
            return false;
        components.emplace_back(name);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::string JoinRegistryPath(std::string_view parent, std::string_view name)
{
    if (parent.empty())
        return std::string(name);
    std::string joined(parent);
    joined += '\\';
    joined += name;
    return joined;
}

std::string_view RegistryKeyName(std::string_view path)
{
    std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const RegistryValue* FindRegistryValue(const RegistryKeyData& key, std::string_view name)
{
    for (const RegistryValue& value : key.values)
        if (EqualsNoCase(value.name, name))
            return &value;
    return nullptr;
}

void SetRegistryValue(RegistryKeyData& key, RegistryValue value)
{
    for (RegistryValue& existing : key.values) {
        // Replacing in place keeps the value's position and the case of its first name.
        if (EqualsNoCase(existing.name, value.name)) {
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

bool RemoveRegistryValue(RegistryKeyData& key, std::string_view name)
{
    auto it = std::find_if(key.values.begin(), key.values.end(),
        [&](const RegistryValue& value) { return EqualsNoCase(value.name, name); });
    if (it == key.values.end())
        return false;
    key.values.erase(it);
    return true;
}
