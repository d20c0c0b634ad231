#pragma once
#include <functional>
#include <string>

// Runs `body` in a forked child and returns the text it returned, which
// the test then judges; "ended with status <n>" when the child did not
// return (killed, or _exit).
std::string InChildProcess(const std::function<std::string()>& body);

// For such a child alone, as there is no way back. False when the system
// refuses (no user namespaces, no seccomp); errno tells why.

// The process enters a user namespace of its own in which only its own user
// and group have a mapping, as root: files of other users show the overflow
// ids, and they cannot be given back to them.
bool EnterUserNamespace();
// Every later call of the system call `number` fails with `error`.
bool FailSystemCall(long number, int error);
