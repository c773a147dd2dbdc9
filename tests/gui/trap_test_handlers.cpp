/*
 * Runs small handlers whose steps go through a Trap as lambdas, some of which throw or fault. The
 * caller's trace vector collects the steps that completed, so a test can see where control went
 * after each answer. The tests search this source for the text of failing statements to work out
 * their numbers, so those keep their wording and a line of their own.
 */
#include "trap_test_handlers.h"

#include <cstdint>

#include "app/frm_main.h"
#include "app/trap.h"
#include "platform/run_error.h"

namespace tarvosk::test {

namespace {
// The first page is never mapped: a write there is a real processor fault (and not a null pointer,
// which the sanitizer build would stop on before the processor sees it).
volatile std::uintptr_t g_badAddress = 16;
// The volatile address and target keep the compiler from working out or dropping the write.
void writeNowhere()
{
    *reinterpret_cast<volatile int*>(g_badAddress) = 1;
}
} // namespace

void throwingHandler(frmMAIN& w, std::vector<std::string>& trace)
{
    Trap trap(w, "TestThrow_Click");
    trap([&] { trace.push_back("first"); });
    trap([&] { throw RunError(errFileNotFound, "File not found"); });
    trap([&] { trace.push_back("after"); });
}

void flakyHandler(frmMAIN& w, int failures, int& attempts, std::vector<std::string>& trace)
{
    Trap trap(w, "TestFlaky_Click");
    trap([&] {
        // Counting comes before the comparison, so attempts includes the failing runs.
        if (++attempts <= failures) throw RunError(errPathAccess, "Path/File access error");
    });
    trap([&] { trace.push_back("after"); });
}

void failingConditionHandler(frmMAIN& w, std::vector<std::string>& trace)
{
    Trap trap(w, "TestCondition_Click");
    // The lambda never returns a value, so the branch taken is decided by the trap alone.
    if (trap.test([&]() -> bool { throw RunError(errTypeMismatch, "Type mismatch"); })) {
        trap([&] { trace.push_back("inside"); });
    } else {
        trap([&] { trace.push_back("else"); });
    }
    trap([&] { trace.push_back("after"); });
}

void loopHandler(frmMAIN& w, std::vector<std::string>& trace)
{
    Trap trap(w, "TestLoop_Click");
    for (int i = 0; i < 5; ++i) {
        trap([&] {
            if (i == 2) throw RunError(errSubscript, "Subscript out of range");
        });
        trap([&] { trace.push_back(std::to_string(i)); });
    }
}

void faultingHandler(frmMAIN& w, std::vector<std::string>& trace)
{
    Trap trap(w, "TestFault_Click");
    trap([&] { trace.push_back("before"); });
    trap([&] { writeNowhere(); });
    trap([&] { trace.push_back("between"); });
    trap([&] { writeNowhere(); });
    trap([&] { trace.push_back("after"); });
}

void historyCaller(frmMAIN& w, std::vector<std::string>& trace)
{
    Trap trap(w, "TestHistory_Click");
    // HistoryAdd traps its own errors, so this statement completes and records the result even
    // when the list fails.
    trap([&] { trace.push_back(w.HistoryAdd("line") ? "true" : "false"); });
    trap([&] { trace.push_back("after"); });
}

void unguardedFault()
{
    writeNowhere();
}

} // namespace tarvosk::test
