#pragma once
#include "platform/win32/WinTypes.h"

// Folder creation and file copies over Windows paths, each name confirmed on
// the disk (ResolvePathOnDisk).

// Creates one folder; FALSE when it exists already or its parent is missing.
// The security attributes are ignored.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);

// Copies the file's bytes through a temporary file renamed over the
// destination, so a failed copy leaves the destination as it was. A
// read-only source gives a read-only copy. With failIfExists an existing
// destination is kept and FALSE returned; a read-only destination is refused.
BOOL CopyFileA(const char* existingFile, const char* newFile, BOOL failIfExists);
