#pragma once
#include <string>

// The current directory at start-up, where the program's own data files lie.
extern std::string g_startFolder;
