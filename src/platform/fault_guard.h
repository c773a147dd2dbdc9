#pragma once
// Turns a processor fault inside a guarded call on the installing thread into a return value, so the
// error trap can report it as error 65535 instead of the process dying mid-game.
#include <string>

namespace tarvosk::fault {

// Installs the process-wide handler once; later calls do nothing. Must run on the GUI thread.
void install();
bool installed();

// Runs fn(ctx). Returns 0 when it returned normally, else the number of the signal that interrupted it.
// Outside such a call a fault keeps its default action. Nesting is allowed.
int runGuarded(void (*fn)(void*), void* ctx);

std::string describe(int signal);

} // namespace tarvosk::fault
