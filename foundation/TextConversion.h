#pragma once
#include "platform/win32/WinTypes.h"

#include <cwchar>

// The code-page conversions. The ANSI code page is taken as Latin-1: bytes
// widen to the same code points, code points above 0xFF narrow to '?'.
// A count of kWholeText means the source's length plus one. The last
// character of the count is always NUL; nothing happens when either pointer
// is null.
constexpr DWORD kWholeText = 0xFFFFFFFF;

void AnsiToWide(wchar_t* destination, const char* source, DWORD count);
void WideToAnsi(char* destination, const wchar_t* source, DWORD count);

// The plain-copy twin of both, for builds without wide characters: count
// characters (strncpy), or the whole text for kWholeText; NUL-terminated.
void CopyAnsiText(char* destination, const char* source, DWORD count);
