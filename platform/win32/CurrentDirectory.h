#pragma once
#include "platform/win32/WinTypes.h"

#include <string>

// The current directory in Windows form: the absolute path with backslashes
// ("\home\user\game"). Writes it with its NUL when it fits in `size` bytes
// and returns its length; otherwise writes nothing and returns the size
// needed, NUL included. 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

// Makes an existing directory of a Windows path (resolved without regard to
// case, its names confirmed on the disk) the current directory; FALSE when
// there is none.
BOOL SetCurrentDirectoryA(const char* path);

// The current directory as an absolute POSIX path, "/" when it cannot be
// read. It is kept, one copy a thread, valid until the next call there, and
// read again only after the process changed its directory: the chdir and
// fchdir of this layer stand in for the C library's, for every caller in the
// process (SetCurrentDirectoryA, std::filesystem, Qt), and count each change.
const std::string& CurrentPosixDirectory();

// CurrentPosixDirectory confirmed as the process's own, for a path about to
// be written or asked about: after another program moved or replaced the
// folder, the kept path names another device and inode than "." and is read
// again.
const std::string& ConfirmedPosixDirectory();
