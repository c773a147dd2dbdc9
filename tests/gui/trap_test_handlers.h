#pragma once
// Test-only handlers of the window that fail on purpose, so the trap can be watched at work.
#include <string>
#include <vector>

namespace tarvosk {
class frmMAIN;
}

namespace tarvosk::test {

// Raises error 53 in its second statement; trace records which statements ran.
void throwingHandler(frmMAIN& w, std::vector<std::string>& trace);
// Fails `failures` times, then succeeds.
void flakyHandler(frmMAIN& w, int failures, int& attempts, std::vector<std::string>& trace);
// A conditional whose test raises an error; trace says which branch ran.
void failingConditionHandler(frmMAIN& w, std::vector<std::string>& trace);
// A loop whose third pass fails.
void loopHandler(frmMAIN& w, std::vector<std::string>& trace);
// Writes through a bad pointer inside a trapped statement, twice.
void faultingHandler(frmMAIN& w, std::vector<std::string>& trace);
// Calls HistoryAdd, then goes on.
void historyCaller(frmMAIN& w, std::vector<std::string>& trace);
// A fault with no trap around it.
void unguardedFault();

} // namespace tarvosk::test
