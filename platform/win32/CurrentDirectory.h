#pragma once
#include "platform/win32/WinTypes.h"

// The current directory in Windows form: the absolute path with backslashes
// ("\home\user\game"). Writes it with its NUL when it fits in `size` bytes
// and returns its length; otherwise writes nothing and returns the size
// needed, NUL included. 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

// Makes an existing directory of a Windows path (resolved without regard to
// case) the current directory; FALSE when there is none.
BOOL SetCurrentDirectoryA(const char* path);
