#pragma once
#include "platform/win32/Registry.h"

// One open registry key, used on the stack: Create, read or write a few
// values, Close. Flags are 1 for success and 0 for failure.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Closes a held key, then creates or opens parent\path and holds it;
    // the held handle goes to outKey when given. On failure nothing is held.
    int Create(HKEY parent, const char* path, HKEY* outKey = nullptr);
    // Creates or opens parent\path into outKey, which the caller closes.
    static int CreateKey(HKEY parent, const char* path, HKEY* outKey);
    void Close();

    // The Set functions return 0 without writing when no key is held.
    int SetDword(const char* name, const void* fourBytes);
    int SetBinary4(const char* name, const void* fourBytes);
    // A REG_SZ whose size includes the NUL.
    int SetString(const char* name, const char* text);
    int SetBinary(const char* name, const void* data, DWORD size);

    // The number of bytes read, or 0 on any failure (no key held, missing
    // value, too small a buffer), which leaves the buffer untouched.
    DWORD QueryValue(const char* name, void* buffer, DWORD size, DWORD* type = nullptr);

    // Deletes a key that has no subkeys.
    static int DeleteKey(HKEY parent, const char* path);
    // Deletes a key with everything below it.
    static int DeleteKeyTree(HKEY parent, const char* path);

private:
    int SetValue(const char* name, DWORD type, const void* data, DWORD size);

    HKEY key_ = nullptr;
    int open_ = 0;
};
