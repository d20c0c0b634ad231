#pragma once

// The current directory at start-up, where the program's own data files lie.
extern char g_startFolder[260];
