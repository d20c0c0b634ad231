#pragma once

// Ends the process at once with the exit code; C++ destructors do not run.
// Open C streams are flushed first.
[[noreturn]] void ExitProcess(unsigned code);
