#include "platform/fault_guard.h"

#ifdef _WIN32
#include <setjmp.h>
#include <windows.h>
#else
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#endif

namespace tarvosk::fault {

#ifndef _WIN32

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
bool g_installed = false;
// The innermost guarded call of this thread; the handler jumps back to it.
thread_local sigjmp_buf* t_landing = nullptr;

void onFault(int sig, siginfo_t*, void*)
{
    if (t_landing) {
        siglongjmp(*t_landing, sig);
    }
    // Not inside a guarded call: the default action, as if we had never been here.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

} // namespace

void install()
{
    if (g_installed) {
        return;
    }
    // A stack overflow must still find room to run the handler.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = onFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) {
        sigaction(sig, &sa, nullptr);
    }
    g_installed = true;
}

int runGuarded(void (*fn)(void*), void* ctx)
{
    sigjmp_buf landing;
    sigjmp_buf* const outer = t_landing;
    // The signal mask is not saved: that is a system call for every trapped statement, which is most of
    // the cost of a received byte. Only the jump from the handler changes the mask, so undo just that.
    const int sig = sigsetjmp(landing, 0);
    if (sig == 0) {
        t_landing = &landing;
        fn(ctx);
        t_landing = outer;
        return 0;
    }
    t_landing = outer;
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, sig); // blocked while its handler ran, and still blocked after the jump
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
    return sig;
}

std::string describe(int sig)
{
    switch (sig) {
    case SIGSEGV: return "Processor fault: invalid memory access (SIGSEGV)";
    case SIGBUS: return "Processor fault: bus error (SIGBUS)";
    case SIGFPE: return "Processor fault: arithmetic exception (SIGFPE)";
    case SIGILL: return "Processor fault: illegal instruction (SIGILL)";
    default: return "Processor fault: signal " + std::to_string(sig);
    }
}

#else // _WIN32: a vectored handler jumps back to the guarded call on the same thread.

namespace {
bool g_installed = false;
thread_local jmp_buf* t_landing = nullptr;
thread_local DWORD t_code = 0;

LONG CALLBACK onFault(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    const bool fault = code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
                       code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_DATATYPE_MISALIGNMENT ||
                       code == EXCEPTION_IN_PAGE_ERROR || code == EXCEPTION_STACK_OVERFLOW;
    if (!fault || !t_landing) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    t_code = code;
    longjmp(*t_landing, 1);
}
} // namespace

void install()
{
    if (!g_installed) {
        AddVectoredExceptionHandler(1, onFault);
        g_installed = true;
    }
}

int runGuarded(void (*fn)(void*), void* ctx)
{
    jmp_buf landing;
    jmp_buf* const outer = t_landing;
    if (setjmp(landing) == 0) {
        t_landing = &landing;
        fn(ctx);
        t_landing = outer;
        return 0;
    }
    t_landing = outer;
    return static_cast<int>(t_code);
}

std::string describe(int code)
{
    return "Processor fault: exception code " + std::to_string(code);
}

#endif

bool installed()
{
    return g_installed;
}

} // namespace tarvosk::fault
