/*
 * Answers the registry calls by turning a handle into a case-folded key path and running a
 * callback on the tree held by RegistryStore. A handle stands for a path, not for a key object, so
 * calls that use a key look it up anew and a deleted key gives an error, not a dangling pointer.
 * Calls that take a subKey resolve it with FindChild first; those that then change the tree check
 * again inside Change, because the store may have moved on in between. The handle table has its
 * own mutex, which is released before the store is entered.
 */
#include "platform/win32/Registry.h"

#include "platform/win32/RegistryStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct HKEY__ {
    int unused;
};
// Only its address matters, as the predefined root handle; it has no slot in the handle table.
HKEY__ g_currentUserKey{};

namespace {
// Open keys by handle number - 1, as folded paths. Never destroyed.
struct HandleTable {
    std::mutex mutex;
    // An empty optional is a closed handle, whose slot can be given out again.
    std::vector<std::optional<std::string>> keys;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

// Takes the first free slot or appends one. With slots 0 and 2 in use, the new key gets slot 1 and
// handle number 2; adding 1 keeps an open handle from being null.
HKEY OpenHandle(std::string folded)
{
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    std::size_t index = 0;
    while (index < table.keys.size() && table.keys[index])
        ++index;
    if (index == table.keys.size())
        table.keys.emplace_back();
    table.keys[index] = std::move(folded);
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(index + 1));
}

// The caller holds the table's mutex. Null, numbers past the table and closed slots give no index.
std::optional<std::size_t> HandleIndex(HKEY key)
{
    auto number = reinterpret_cast<std::uintptr_t>(key);
    if (number == 0 || number > Handles().keys.size() || !Handles().keys[number - 1])
        return std::nullopt;
    return number - 1;
}

// The folded path of an open key.
std::optional<std::string> KeyPath(HKEY key)
{
    // The root's folded path is the empty string, which is not the same as no value, the answer
    // for a bad handle.
    if (key == HKEY_CURRENT_USER)
        return std::string();
    std::lock_guard lock(Handles().mutex);
    std::optional<std::size_t> index = HandleIndex(key);
    if (!index)
        return std::nullopt;
    return Handles().keys[*index];
}

// Folds and appends one component at a time; an empty list gives the parent's path unchanged.
std::string FoldedChild(const std::string& parent, const std::vector<std::string>& components)
{
    std::string folded = parent;
    for (const std::string& name : components)
        folded = JoinRegistryPath(folded, FoldRegistryPath(name));
    return folded;
}

// Calls fn only when the handle is open and its key still exists. The references given to fn hold
// during the call alone, so fn copies out what its caller needs.
LONG Read(HKEY key, const std::function<LONG(const RegistryTree&, const RegistryKeyData&)>& fn)
{
    std::optional<std::string> path = KeyPath(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().Read([&](const RegistryTree& tree) {
        const RegistryKeyData* data = tree.Find(*path);
        return data ? fn(tree, *data) : ERROR_KEY_DELETED;
    });
}

// As Read, but fn may edit the tree. Its result decides: edits are kept only when fn returns
// ERROR_SUCCESS, so fn can refuse by returning an error.
LONG Change(HKEY key, const std::function<LONG(RegistryTree&, RegistryKeyData&)>& fn)
{
    std::optional<std::string> path = KeyPath(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().Change([&](RegistryTree& tree) {
        RegistryKeyData* data = tree.Find(*path);
        return data ? fn(tree, *data) : ERROR_KEY_DELETED;
    });
}

// parent\subKey, resolved against the store.
struct ChildKey {
    std::string parent;
    std::vector<std::string> components;
    std::string folded;
};

// ERROR_SUCCESS when the child exists, ERROR_FILE_NOT_FOUND when not,
// badPath when subKey is not a valid path.
LONG FindChild(HKEY parent, const char* subKey, LONG badPath, ChildKey& child)
{
    std::optional<std::string> parentPath = KeyPath(parent);
    if (!parentPath)
        return ERROR_INVALID_HANDLE;
    if (!SplitRegistryPath(subKey ? subKey : "", child.components))
        return badPath;
    child.parent = *parentPath;
    child.folded = FoldedChild(child.parent, child.components);
    // Going through the parent lets a deleted parent give ERROR_KEY_DELETED, not
    // ERROR_FILE_NOT_FOUND.
    return Read(parent, [&](const RegistryTree& tree, const RegistryKeyData&) {
        return tree.Find(child.folded) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Copies a name with its NUL into a buffer of *size characters.
LONG CopyName(std::string_view name, char* buffer, DWORD* size)
{
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    // The buffer must hold the NUL too: a 3-character name needs *size of 4 or more, and *size
    // becomes 3. On ERROR_MORE_DATA the buffer and *size stay as they were.
    if (*size <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

void Put(DWORD* out, std::size_t value)
{
    if (out)
        *out = static_cast<DWORD>(value);
}
}

LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result,
    DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    ChildKey child;
    DWORD how = REG_OPENED_EXISTING_KEY;
    LONG status = FindChild(parent, subKey, ERROR_BADKEY, child);
    // Only a missing key goes through Change, so opening an existing one takes no file lock and
    // writes nothing.
    if (status == ERROR_FILE_NOT_FOUND) {
        status = Change(parent, [&](RegistryTree& tree, RegistryKeyData&) {
            // Another process may have created the key since FindChild looked; then it is merely
            // opened and how keeps its first value.
            if (!tree.Find(child.folded)) {
                tree.Create(child.parent, child.components);
                how = REG_CREATED_NEW_KEY;
            }
            return ERROR_SUCCESS;
        });
    }
    if (status != ERROR_SUCCESS)
        return status;
    *result = OpenHandle(child.folded);
    Put(disposition, how);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    ChildKey child;
    // A malformed path counts as a missing key here, while RegCreateKeyExA reports ERROR_BADKEY.
    LONG status = FindChild(parent, subKey, ERROR_FILE_NOT_FOUND, child);
    if (status == ERROR_SUCCESS)
        *result = OpenHandle(child.folded);
    return status;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    std::lock_guard lock(Handles().mutex);
    std::optional<std::size_t> index = HandleIndex(key);
    if (!index)
        return ERROR_INVALID_HANDLE;
    // Frees the slot for OpenHandle. The key stays in the store, and other handles to it stay
    // open.
    Handles().keys[*index].reset();
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string name = valueName ? valueName : "";
    // Null data is accepted with size 0 and stores an empty value.
    if (HasControlByte(name) || (!data && size > 0))
        return ERROR_INVALID_PARAMETER;
    return Change(key, [&](RegistryTree&, RegistryKeyData& keyData) {
        SetRegistryValue(keyData, {name, type, std::vector<BYTE>(data, data + size)});
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    return Read(key, [&](const RegistryTree&, const RegistryKeyData& keyData) {
        const RegistryValue* value = FindRegistryValue(keyData, valueName ? valueName : "");
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        // Set before the size check, so a caller that gets ERROR_MORE_DATA still learns the type.
        if (type)
            *type = value->type;
        std::size_t needed = value->data.size();
        // With a 10-byte value and *size of 4, *size becomes 10 and nothing is copied. A null data
        // skips this test and only asks for the size.
        if (data && *size < needed) {
            *size = static_cast<DWORD>(needed);
            return ERROR_MORE_DATA;
        }
        // An empty vector's data() may be null, which memcpy must not be given.
        if (data && needed > 0)
            std::memcpy(data, value->data.data(), needed);
        Put(size, needed);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName)
{
    return Change(key, [&](RegistryTree&, RegistryKeyData& keyData) {
        return RemoveRegistryValue(keyData, valueName ? valueName : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyA(HKEY parent, const char* subKey)
{
    // An empty subKey would mean the parent itself, which this call does not delete.
    if (!subKey || !*subKey)
        return ERROR_BADKEY;
    ChildKey child;
    LONG status = FindChild(parent, subKey, ERROR_BADKEY, child);
    if (status != ERROR_SUCCESS)
        return status;
    return Change(parent, [&](RegistryTree& tree, RegistryKeyData&) {
        // Checked again inside the change, since the key may have gone after FindChild.
        if (!tree.Find(child.folded))
            return ERROR_FILE_NOT_FOUND;
        if (tree.HasSubkeys(child.folded))
            return ERROR_ACCESS_DENIED;
        tree.Remove(child.folded);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char*, DWORD*, void*)
{
    std::optional<std::string> path = KeyPath(key);
    return Read(key, [&](const RegistryTree& tree, const RegistryKeyData&) {
        // The list is built anew on each call, so indexes shift when subkeys come or go: after
        // subkey 0 is deleted, the former subkey 1 is found at 0.
        std::vector<const RegistryKeyData*> subkeys = tree.Subkeys(*path);
        if (index >= subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        return CopyName(RegistryKeyName(subkeys[index]->path), name, nameSize);
    });
}

LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
    DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
    DWORD* securityDescriptorSize, void*)
{
    std::optional<std::string> path = KeyPath(key);
    return Read(key, [&](const RegistryTree& tree, const RegistryKeyData& keyData) {
        std::vector<const RegistryKeyData*> subkeys = tree.Subkeys(*path);
        // Name lengths leave out the NUL, so a caller adds 1 for its buffer; longestData is a
        // plain byte count. They stay 0 when there is nothing to measure.
        std::size_t longestKey = 0, longestName = 0, longestData = 0;
        for (const RegistryKeyData* subkey : subkeys)
            longestKey = std::max(longestKey, RegistryKeyName(subkey->path).size());
        for (const RegistryValue& value : keyData.values) {
            longestName = std::max(longestName, value.name.size());
            longestData = std::max(longestData, value.data.size());
        }
        if (keyClass && classSize && *classSize > 0)
            keyClass[0] = 0;
        Put(classSize, 0);
        Put(subKeys, subkeys.size());
        Put(maxSubKeyLength, longestKey);
        Put(maxClassLength, 0);
        Put(values, keyData.values.size());
        Put(maxValueNameLength, longestName);
        Put(maxValueLength, longestData);
        Put(securityDescriptorSize, 0);
        return ERROR_SUCCESS;
    });
}
