/*
 * Passes crash signals to one process-wide filter and then lets the signal end the process.
 * SetUnhandledExceptionFilter stores the filter and installs OnCrashSignal; on a crash, the
 * handler packs the signal and registers into records on its own stack, calls the filter and goes
 * on to EndBySignal. The records are valid only during that call.
 */
#include "platform/win32/CrashSignals.h"

#include <atomic>
#include <csignal>
#include <ucontext.h>

namespace {
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the stack walk and the demangler, which works on the stack.
constexpr std::size_t kAlternateStackSize = 512 * 1024;

alignas(16) char g_alternateStack[kAlternateStackSize];
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};

// On other processors the fields keep their zero defaults. Register 29 is the frame pointer on
// AArch64.
CONTEXT ContextOf(const void* signalContext)
{
    const auto* context = static_cast<const ucontext_t*>(signalContext);
    CONTEXT result;
#if defined(__x86_64__)
    result.Pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    result.FramePointer = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RBP]);
    result.StackPointer = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    result.Pc = context->uc_mcontext.pc;
    result.FramePointer = context->uc_mcontext.regs[29];
    result.StackPointer = context->uc_mcontext.sp;
#else
    (void)context;
#endif
    return result;
}

// The signal is raised again under its default action, so that the parent process sees the true
// cause of death. It has to be unblocked first, or raise would leave it pending. Should raise
// return, the exit code follows the shell's custom: 139 for SIGSEGV, which is 11.
void EndBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _Exit(128 + signal);
}

void OnCrashSignal(int signal, siginfo_t* info, void* signalContext)
{
    EXCEPTION_RECORD record;
    record.Signal = signal;
    record.FaultAddress = info ? info->si_addr : nullptr;
    CONTEXT context = ContextOf(signalContext);
    record.ExceptionAddress = reinterpret_cast<void*>(context.Pc);
    EXCEPTION_POINTERS pointers{&record, &context};
    // The filter's return value is ignored; the process ends whichever constant it gives.
    if (LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load())
        filter(&pointers);
    EndBySignal(signal);
}

void UseAlternateStack()
{
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
}
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    // The filter is stored before the handlers are installed, so a crash in between cannot reach
    // OnCrashSignal without it.
    LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (filter) {
        UseAlternateStack();
        action.sa_sigaction = OnCrashSignal;
        // A fault inside the filter must reach it again.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    } else {
        action.sa_handler = SIG_DFL;
    }
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
    return previous;
}
