/*
 * Turns a fatal engine error into a returned message by installing a callback that throws while
 * the reader runs.
 */
#include "editor/app/FatalRefusal.h"

#include "foundation/LogChannels.h"

namespace {

struct Refusal {
    std::string message;
};

void ThrowRefusal(const char* message)
{
    // The shared message starts with the log's line break.
    throw Refusal{message[0] == '\n' ? message + 1 : message};
}

} // namespace

std::optional<std::string> RunRefusingFatalErrors(const std::function<void()>& read)
{
    const FatalErrorCallback previous = SetFatalErrorCallback(ThrowRefusal);
    try {
        read();
    } catch (const Refusal& refusal) {
        // Otherwise a later fatal error would throw a Refusal outside this try block.
        SetFatalErrorCallback(previous);
        return refusal.message;
    }
    SetFatalErrorCallback(previous);
    return std::nullopt;
}
