/*
 * Formats each message into one shared buffer and then sends that buffer to a channel's file, the
 * debugger, a message box or the fatal callback. Formatting must therefore come first, and the
 * next message overwrites the text. Channel files open on their first write and stay open until
 * closed. The state has no lock, so callers on several threads must take turns.
 */
#include "foundation/LogChannels.h"

#include "platform/win32/Debugger.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Process.h"
#include "platform/win32/WindowsForm.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kChannelNames[kLogChannelCount] = {
    "!.log", "material.log", "animation.log", "cdm.log", "!trace.log", "physics.log", "bot.log",
};

struct LogState {
    char missingFilesName[kMaxLogFileName + 1] = "missing_files.log";
    std::FILE* files[kLogChannelCount] = {};
    char message[kLogMessageBufferSize] = {};
    FatalErrorCallback fatalCallback = nullptr;
};

// Built on first use, so code that runs during static initialisation can log as well.
LogState& State()
{
    static LogState state;
    return state;
}

// Cuts a source that is too long and still terminates it; the capacity must be at least 1.
void CopyBounded(char* destination, std::size_t capacity, const char* source)
{
    std::size_t n = std::strlen(source);
    if (n >= capacity)
        n = capacity - 1;
    std::memcpy(destination, source, n);
    destination[n] = '\0';
}

void CloseChannel(int channel)
{
    std::FILE*& file = State().files[channel];
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

void Report(int channel, bool toDebugger, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
void Report(int channel, bool toDebugger, const char* format, va_list args)
{
    // The leading line feed starts each message on its own line, so formats need none at their
    // end.
    FormatLogMessage("\n", format, args);
    WriteLogChannel(channel);
    if (toDebugger)
        DebugOutputLogMessage();
}

} // namespace

const char* FormatLogMessage(const char* prefix, const char* format, va_list args)
{
    // The buffer is written while the arguments are being read, so no argument may point into it.
    char* buffer = State().message;
    CopyBounded(buffer, kLogMessageBufferSize, prefix ? prefix : "");
    std::size_t used = std::strlen(buffer);
    std::vsnprintf(buffer + used, kLogMessageBufferSize - used, format, args);
    return buffer;
}

const char* FormatPlainLogMessage(const char* format, va_list args)
{
    return FormatLogMessage("", format, args);
}

const char* GetLogMessageBuffer()
{
    return State().message;
}

void WriteLogChannel(int channel)
{
    if (channel < 0 || channel >= kLogChannelCount)
        return;
    std::FILE*& file = State().files[channel];
    if (!file) {
        // The name is looked up only when the file is opened, so a new missing-files name has no
        // effect on a file that is already open.
        const char* name = channel == kLogMissingFiles ? State().missingFilesName : kChannelNames[channel];
        // Mode "w" empties what an earlier run left. If the open fails, the message is dropped for
        // this file and the next write tries again.
        file = std::fopen(name, "w");
        if (!file)
            return;
    }
    std::fputs(ShownFormOf(State().message).c_str(), file);
    // Flushing each message keeps it out of the stdio buffer, where it would be lost if the
    // process crashed.
    std::fflush(file);
}

void DebugOutputLogMessage()
{
    OutputDebugStringA(State().message);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogErrors, true, format, args);
    va_end(args);
}

void LogMissingFile(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogMissingFiles, true, format, args);
    va_end(args);
}

void LogAnimation(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogAnimation, false, format, args);
    va_end(args);
}

void LogCdm(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogCdm, false, format, args);
    va_end(args);
}

void LogBot(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogBot, false, format, args);
    va_end(args);
}

void FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogErrors, true, format, args);
    va_end(args);
    // The callback replaces the message box, not the exit: the process still ends with code 1 when
    // the callback returns. It receives the shared buffer, so logging inside it changes the text
    // it was given.
    if (State().fatalCallback)
        State().fatalCallback(State().message);
    else
        MessageBoxA(nullptr, State().message, "Error message", MB_OK | MB_ICONEXCLAMATION);
    ExitProcess(1);
}

int WarningBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kLogErrors, true, format, args);
    va_end(args);
    int answer = MessageBoxA(nullptr, State().message, "Warning", MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    // Cancel ends the process with code 2, so a caller that gets an answer back can go on to
    // retry.
    if (answer == IDCANCEL)
        ExitProcess(2);
    return answer;
}

FatalErrorCallback SetFatalErrorCallback(FatalErrorCallback callback)
{
    // The previous callback is returned so that a caller can put it back later; null brings back
    // the message box.
    const FatalErrorCallback previous = State().fatalCallback;
    State().fatalCallback = callback;
    return previous;
}

void CloseLogFiles()
{
    for (int channel = 0; channel < kLogChannelCount; ++channel)
        CloseChannel(channel);
}

std::string MakeLogFileName(const char* name, int number)
{
    if (number == 0)
        return name;
    // The number follows the extension: "bot.log" with 3 gives "bot.log_3".
    return std::string(name) + "_" + std::to_string(number);
}

void DeleteLogFiles()
{
    for (int channel = 0; channel < kLogChannelCount; ++channel) {
        // Closing also clears the pointer, so a later write creates a new file instead of going on
        // in the deleted one.
        CloseChannel(channel);
        for (int number = 5; number >= 0; --number)
            std::remove(MakeLogFileName(kChannelNames[channel], number).c_str());
    }
}

void SetMissingFilesLogName(const char* path)
{
    // The path must not be null. For "maps\arena.bsp" the name becomes "missing_files.arena.bsp",
    // and cutting the four-character extension leaves "missing_files.arena".
    const char* slash = std::strrchr(path, '\\');
    const char* file = slash ? slash + 1 : path;
    std::string name = std::string("missing_files.") + file;
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        name.resize(name.size() - 4);
    char* target = State().missingFilesName;
    CopyBounded(target, kMaxLogFileName + 1, name.c_str());
    // Deletes an older log of that name, so that a file found there later comes from this run.
    std::remove(target);
}

const char* GetMissingFilesLogName()
{
    return State().missingFilesName;
}
