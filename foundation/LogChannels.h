#pragma once
#include <cstdarg>
#include <string>

// Seven log channels, each a text file in the current directory opened with
// mode "w" at its first entry. Every entry is "\n" + the formatted text as a
// person reads it (ShownFormOf: every '\' a '/'), flushed at once.
enum LogChannel : int {
    kLogErrors = 0,       // "!.log"
    kLogMissingFiles = 1, // the missing-files name, "missing_files.log" at start
    kLogAnimation = 2,    // "animation.log"
    kLogCdm = 3,          // "cdm.log"
    kLogTrace = 4,        // "!trace.log"
    kLogPhysics = 5,      // "physics.log"
    kLogBot = 6,          // "bot.log"
    kLogChannelCount = 7,
};

constexpr std::size_t kLogMessageBufferSize = 65536;
constexpr std::size_t kMaxLogFileName = 259;

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogMissingFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogAnimation(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCdm(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogBot(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Retry returns IDRETRY; Cancel ends the process with exit code 2.
int WarningBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats prefix + message into the shared buffer (cut to its size); returns it.
const char* FormatLogMessage(const char* prefix, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
const char* FormatPlainLogMessage(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
const char* GetLogMessageBuffer();

// Appends the shared buffer to the channel's file, opening it on first use.
void WriteLogChannel(int channel);
void DebugOutputLogMessage();

using FatalErrorCallback = void (*)(const char* message);
// Returns the callback it replaces.
FatalErrorCallback SetFatalErrorCallback(FatalErrorCallback callback);

void CloseLogFiles();
void DeleteLogFiles();
// "name" for number 0, else "name_number".
std::string MakeLogFileName(const char* name, int number);
void SetMissingFilesLogName(const char* path);
// The name channel 1 opens.
const char* GetMissingFilesLogName();
