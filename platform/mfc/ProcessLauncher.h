#pragma once
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

// Starts a program with an argument vector (the program first, as a Windows
// path), never through a shell. With `wait` it returns when the program has
// ended and gives its exit code. False when it could not be started.
bool StartProcess(const std::vector<std::string>& arguments, bool wait, DWORD* exitCode = nullptr);
// True when a program of that bare name is on the search path.
bool ProgramInstalled(const std::string& name);
