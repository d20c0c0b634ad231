#pragma once
#include "platform/win32/RegistryTree.h"

#include <string>
#include <string_view>
#include <vector>

// The store's file format, REGEDIT4 text:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Brakmoor\Dravolinth2000\Settings]
//   "fps"=dword:0000001e
//   "game folder"="C:\\Game"
//   "bar"=hex:01,02,ff
//   @=hex(7):61,00,00
//
// Strings are REG_SZ values whose bytes end in one NUL and hold no other
// control byte; every other value that is not a 4-byte REG_DWORD or a
// REG_BINARY is written as hex(type). Long hex lists continue on the next
// line after a backslash. Lines starting with ';' are comments.

constexpr std::size_t kMaxRegistryFileSize = 64u << 20;

struct RegistryFileError {
    int line;
    std::string message;
};

// Reads text into tree (which starts empty). Malformed lines are skipped and
// listed in errors; a missing "REGEDIT4" header refuses the whole text.
void ParseRegistryFile(std::string_view text, RegistryTree& tree, std::vector<RegistryFileError>& errors);
std::string FormatRegistryFile(const RegistryTree& tree);
