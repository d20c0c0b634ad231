/*
 * Turns code addresses into source lines and function names, and walks the stack, through
 * libbacktrace callbacks. OpenCrashSymbols selects the state that the look-ups use,
 * LoadCrashSymbols makes it read its data early, and CloseCrashSymbols only deselects it. The
 * results go into fixed tables and the caller's buffers. The selected state is a plain global with
 * no lock.
 */
#include "platform/win32/CrashSymbols.h"

#include <backtrace.h>
#include <cstring>
// string.h declares basename already; libiberty.h must not declare it again.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>

namespace {
constexpr std::size_t kMaxPath = 256;
constexpr int kMaxStates = 8;
// How far back a line's start is looked for.
constexpr int kMaxLineDisplacement = 4096;
// Longer mangled names are shown as they are: demangling works on the stack.
constexpr std::size_t kMaxDemangledInput = 1024;

// libbacktrace states cannot be freed; one is kept per program path.
struct SymbolState {
    char path[kMaxPath];
    backtrace_state* state;
};
SymbolState g_states[kMaxStates];
int g_stateCount = 0;
backtrace_state* g_current = nullptr;

// Errors show only as results left empty, which the callers test for.
void IgnoreError(void*, const char*, int) {}

struct LineResult {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

// The innermost function's line (inlined calls report the outer ones after it).
int TakeFirstLine(void* data, std::uintptr_t, const char* file, int line, const char* function)
{
    auto* result = static_cast<LineResult*>(data);
    result->file = file;
    result->line = line;
    result->function = function;
    // A nonzero result stops backtrace_pcinfo, so the outer functions do not overwrite this one.
    return 1;
}

LineResult LineAt(std::uintptr_t address)
{
    LineResult result;
    if (g_current)
        backtrace_pcinfo(g_current, address, TakeFirstLine, IgnoreError, &result);
    // With no file the line is zeroed too, so callers need to test only the line.
    if (!result.file)
        result.line = 0;
    return result;
}

struct NameBuffer {
    char* text;
    std::size_t size;
    std::size_t used;
};

// The demangler hands over a name in pieces, so each call appends. One byte is kept for the
// terminator: with size 8 and 5 used, 2 more characters fit and the rest is dropped. The size must
// be at least 1.
void AppendName(const char* piece, std::size_t length, void* data)
{
    auto* buffer = static_cast<NameBuffer*>(data);
    std::size_t room = buffer->size - 1 - buffer->used;
    std::size_t n = length < room ? length : room;
    std::memcpy(buffer->text + buffer->used, piece, n);
    buffer->used += n;
    buffer->text[buffer->used] = 0;
}

void PutName(NameBuffer& buffer, const char* symbol)
{
    std::size_t length = std::strlen(symbol);
    if (length > kMaxDemangledInput || !cplus_demangle_v3_callback(symbol, DMGL_NO_OPTS, AppendName, &buffer)) {
        // A failed demangling may already have delivered pieces, so the raw symbol starts over at
        // the front. Plain C names such as main take this path.
        buffer.used = 0;
        AppendName(symbol, length, &buffer);
    }
}

void TakeSymbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t)
{
    if (symbol)
        PutName(*static_cast<NameBuffer*>(data), symbol);
}

struct AddressList {
    std::uintptr_t* addresses;
    int max;
    int count;
};

int TakeAddress(void* data, std::uintptr_t address)
{
    auto* list = static_cast<AddressList*>(data);
    // A full list stops the walk before anything is written past its end.
    if (list->count == list->max)
        return 1;
    list->addresses[list->count++] = address;
    return 0;
}
}

bool OpenCrashSymbols(const char* programPath)
{
    g_current = nullptr;
    if (!programPath || std::strlen(programPath) >= kMaxPath)
        return false;
    for (int i = 0; i < g_stateCount; ++i) {
        if (std::strcmp(g_states[i].path, programPath) == 0) {
            g_current = g_states[i].state;
            return true;
        }
    }
    if (g_stateCount == kMaxStates)
        return false;
    // The slot is counted only once its state exists, so a failed attempt leaves it free for the
    // next one. The state is given the slot's copy of the path, which lasts as long as the state
    // does.
    SymbolState& slot = g_states[g_stateCount];
    std::strcpy(slot.path, programPath);
    slot.state = backtrace_create_state(slot.path, 1, IgnoreError, nullptr);
    if (!slot.state)
        return false;
    ++g_stateCount;
    g_current = slot.state;
    return true;
}

bool LoadCrashSymbols()
{
    // Looks up its own address, which is sure to be program code; libbacktrace reads the debugging
    // information on the first such look-up.
    return LineAt(reinterpret_cast<std::uintptr_t>(&LoadCrashSymbols)).line != 0;
}

void CloseCrashSymbols()
{
    g_current = nullptr;
}

bool LookUpSourceLine(std::uintptr_t address, SourceLine& line)
{
    LineResult found = LineAt(address);
    line = {found.file, found.line, 0};
    if (found.line == 0)
        return false;
    // The line's code starts where the bytes before it belong to another line.
    while (line.displacement < kMaxLineDisplacement && address > static_cast<std::uintptr_t>(line.displacement)) {
        // Steps back one byte at a time. If the line's code starts at 0x1000 and address is
        // 0x1005, the bytes down to 0x1000 match and 0xFFF does not, which gives displacement 5.
        // The file is compared as well, since neighbouring code from another file may have the
        // same line number.
        LineResult before = LineAt(address - line.displacement - 1);
        if (before.line != found.line || !before.file || std::strcmp(before.file, found.file) != 0)
            break;
        ++line.displacement;
    }
    return true;
}

void LookUpSymbolName(std::uintptr_t address, char* name, std::size_t size)
{
    if (size == 0)
        return;
    // Set before the check for open symbols, so the caller gets a terminated string even when
    // nothing is found.
    name[0] = 0;
    NameBuffer buffer{name, size, 0};
    if (!g_current)
        return;
    backtrace_syminfo(g_current, address, TakeSymbol, IgnoreError, &buffer);
    // Functions without a symbol (static ones of system libraries) may still
    // be named by the debugging information.
    if (name[0] == 0) {
        if (const char* function = LineAt(address).function)
            PutName(buffer, function);
    }
}

int CaptureStackAddresses(std::uintptr_t* addresses, int max)
{
    AddressList list{addresses, max, 0};
    // Skipping one frame leaves out this function itself, which makes its caller frame 0.
    if (g_current && max > 0)
        backtrace_simple(g_current, 1, TakeAddress, IgnoreError, &list);
    return list.count;
}
