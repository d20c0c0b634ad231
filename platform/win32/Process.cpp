/*
 * Ends the process through _exit, which also skips atexit handlers.
 */
#include "platform/win32/Process.h"

#include <cstdio>
#include <unistd.h>

void ExitProcess(unsigned code)
{
    std::fflush(nullptr);
    _exit(static_cast<int>(code));
}
