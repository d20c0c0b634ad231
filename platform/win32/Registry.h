#pragma once
#include "platform/win32/ErrorCodes.h"
#include "platform/win32/WinTypes.h"

// The registry functions over the persistent store of RegistryStore.h.
// Only HKEY_CURRENT_USER exists. Key and value names compare without regard
// to case (ASCII) and keep the case they were created with; values keep their
// type and exact bytes. Every function returns ERROR_SUCCESS or a Win32
// error code; a change that cannot be written returns
// ERROR_REGISTRY_IO_FAILED and leaves the store as it was. Handles stay
// usable until closed, also from destructors of static objects. A handle
// whose key was deleted gets ERROR_KEY_DELETED.

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

extern HKEY__ g_currentUserKey;
inline constexpr HKEY HKEY_CURRENT_USER = &g_currentUserKey;

// Value types.
enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// Access rights (accepted, not enforced).
enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

// Options and dispositions of RegCreateKeyExA.
enum : DWORD {
    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};

// Opens parent\subKey, creating it and every missing key on the way. A null
// or empty subKey opens parent again. Key names are at most 255 characters,
// without control bytes. keyClass and security are ignored.
LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
    void* security, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// Stores size bytes of data as a value of that type (a REG_SZ's size counts
// its NUL). A null name is the key's default value "". Value names hold no
// control bytes.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Gives the type and the size; copies the bytes when data is not null.
// ERROR_MORE_DATA with the size needed when *size is too small;
// ERROR_FILE_NOT_FOUND when the value is missing. data is written only on
// success.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueA(HKEY key, const char* valueName);

// Deletes parent\subKey; ERROR_ACCESS_DENIED when it has subkeys.
LONG RegDeleteKeyA(HKEY parent, const char* subKey);
// The name of subkey number index (subkeys are ordered by name without
// regard to case); *nameSize is the buffer's size in, the name's length out.
// ERROR_NO_MORE_ITEMS past the last one. keyClass, classSize and
// lastWriteTime are ignored.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass,
    DWORD* classSize, void* lastWriteTime);
// Counts and longest lengths of subkeys and values; any out value may be
// null. Classes, security and times are given as 0.
LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
    DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
    DWORD* securityDescriptorSize, void* lastWriteTime);
