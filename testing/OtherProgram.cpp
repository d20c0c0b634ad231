/*
 * Starts a program with posix_spawnp, blocks until it ends and reports the outcome as text, empty
 * for exit status 0.
 */
#include "testing/OtherProgram.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

std::string RunOtherProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return "no program";
    std::vector<char*> argv;
    // These pointers refer to the caller's strings, which stay alive for the whole call; nothing
    // is copied.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number, whereas waitpid below sets errno.
    const int refusal = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (refusal != 0)
        return arguments[0] + " could not be started: " + std::strerror(refusal);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return arguments[0] + " could not be waited for: " + std::strerror(errno);
    // The text shows the raw wait status, so on Linux an exit code of 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return arguments[0] + " ended with status " + std::to_string(status);
    return {};
}
