/*
 * Wraps the Win32 registry calls around one held key that the destructor closes. Create takes hold
 * of the key, the Set functions pass through SetValue, and QueryValue reads back; without a held
 * key these return 0. The static functions work on a parent and a path and leave the held key
 * alone.
 */
#include "foundation/RegistryKey.h"

#include <cstring>
#include <string>

namespace {
constexpr DWORD kMaxSubkeyName = 512;
}

RegistryKey::~RegistryKey()
{
    Close();
}

int RegistryKey::Create(HKEY parent, const char* path, HKEY* outKey)
{
    Close();
    if (!CreateKey(parent, path, &key_))
        return 0;
    open_ = 1;
    // The caller only borrows this handle: Close or the destructor ends its life.
    if (outKey)
        *outKey = key_;
    return 1;
}

int RegistryKey::CreateKey(HKEY parent, const char* path, HKEY* outKey)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return 0;
    *outKey = key;
    return 1;
}

void RegistryKey::Close()
{
    // Lets the destructor follow an explicit Close without closing the handle twice.
    if (!open_)
        return;
    RegCloseKey(key_);
    key_ = nullptr;
    open_ = 0;
}

int RegistryKey::SetValue(const char* name, DWORD type, const void* data, DWORD size)
{
    if (!open_)
        return 0;
    return RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

int RegistryKey::SetDword(const char* name, const void* fourBytes)
{
    return SetValue(name, REG_DWORD, fourBytes, 4);
}

int RegistryKey::SetBinary4(const char* name, const void* fourBytes)
{
    return SetValue(name, REG_BINARY, fourBytes, 4);
}

int RegistryKey::SetString(const char* name, const char* text)
{
    return SetValue(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

int RegistryKey::SetBinary(const char* name, const void* data, DWORD size)
{
    return SetValue(name, REG_BINARY, data, size);
}

DWORD RegistryKey::QueryValue(const char* name, void* buffer, DWORD size, DWORD* type)
{
    if (!open_)
        return 0;
    // Goes in as the buffer's capacity and comes out as the stored size. An empty value thus also
    // returns 0, like a failure.
    DWORD read = size;
    if (RegQueryValueExA(key_, name, nullptr, type, static_cast<BYTE*>(buffer), &read) != ERROR_SUCCESS)
        return 0;
    return read;
}

int RegistryKey::DeleteKey(HKEY parent, const char* path)
{
    return RegDeleteKeyA(parent, path) == ERROR_SUCCESS;
}

int RegistryKey::DeleteKeyTree(HKEY parent, const char* path)
{
    // Each round deletes the first subkey with its whole subtree and opens the key afresh, until
    // none is left. A failure part-way leaves the earlier deletions in place.
    while (true) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(parent, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return 0;
        DWORD subkeys = 0;
        if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return 0;
        }
        if (subkeys == 0) {
            int deleted = RegDeleteKeyA(parent, path) == ERROR_SUCCESS;
            RegCloseKey(key);
            return deleted;
        }
        char name[kMaxSubkeyName + 1];
        DWORD length = sizeof name;
        // Index 0 serves every round, as the subkey found there is gone by the next.
        LONG status = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS || !DeleteKeyTree(parent, (std::string(path) + "\\" + name).c_str()))
            return 0;
    }
}
