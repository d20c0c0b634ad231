#pragma once
#include "platform/win32/WinTypes.h"

// File attributes of Windows paths, with their Win32 values. Read-only means
// no write bit at all (root included). They are asked before a file is
// written, so the path's names are confirmed on the disk (ResolvePathOnDisk).
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// INVALID_FILE_ATTRIBUTES when the path does not exist; NORMAL when no other
// attribute applies.
DWORD GetFileAttributesA(const char* path);

// Only READONLY is applied, and only to the write bits: set clears all of
// them; clear gives the owner's write bit and the group's and others' as the
// umask allows. FALSE when the path does not exist or cannot be changed.
BOOL SetFileAttributesA(const char* path, DWORD attributes);
