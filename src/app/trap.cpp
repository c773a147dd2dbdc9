/*
 * Runs a handler's statements one at a time and turns whatever goes wrong in them, a C++ exception
 * or a guarded signal, into an error number and text for the operator. Trap::run calls the
 * statement through invokeCatching inside fault::runGuarded, builds the box text with trapMessage
 * and acts on the answer. The box's line number comes from statementNumber, which maps a source
 * position through kFiles.
 */
#include "app/trap.h"

#include "app/frm_main.h"
#include "platform/fault_guard.h"
#include "platform/run_error.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tarvosk {

namespace {

// The window's files in source order. A file's statements are numbered base + line, so a new file
// takes the next free base; the bases are far enough apart that no file reaches the next one.
constexpr StatementFile kFiles[] = {
    {"src/app/frm_main.cpp", 10000},
    {"src/serial/serial_handlers.cpp", 20000},
    {"src/output/output_handlers.cpp", 30000},
    {"src/tools/tools_handlers.cpp", 40000},
    {"tests/gui/trap_test_handlers.cpp", 90000},
};

struct Invocation {
    void (*invoke)(void*);
    void* fn;
    int number = 0;
    std::string description;
};

// Exceptions end here and become fields of the Invocation, so none passes through
// fault::runGuarded. A number still 0 afterwards means success.
void invokeCatching(void* ctx)
{
    auto& call = *static_cast<Invocation*>(ctx);
    try {
        call.invoke(call.fn);
    } catch (const RunError& e) {
        call.number = e.number();
        call.description = e.description();
    } catch (const std::bad_alloc&) {
        // Must stay ahead of the std::exception handler, which would otherwise catch bad_alloc too
        // and report it as number 5.
        call.number = errOutOfMemory;
        call.description = "Out of memory";
    } catch (const std::exception& e) {
        call.number = 5;
        call.description = std::string("Invalid procedure call or argument: ") + e.what();
    }
}

} // namespace

const StatementFile* statementFiles(std::size_t& count)
{
    count = std::size(kFiles);
    return kFiles;
}

int statementNumber(const std::source_location& where)
{
    const std::string_view file = where.file_name();
    for (const auto& f : kFiles) {
        const std::string_view path = f.path;
        if (file.size() >= path.size() && file.substr(file.size() - path.size()) == path) {
            return f.base + static_cast<int>(where.line());
        }
    }
    return static_cast<int>(where.line());
}

std::string trapMessage(int number, std::string_view description, std::string_view procedure, int line)
{
    std::string text = "Error " + std::to_string(number);
    text += "\r\n";
    text += description;
    text += "\r\nLocation: Tarvosk.frmMAIN.";
    text += procedure;
    text += "\r\nLine " + std::to_string(line);
    return text;
}

bool Trap::run(void (*invoke)(void*), void* fn, const std::source_location& where)
{
    for (;;) {
        // Built anew for each attempt, so a Retry doesn't inherit the number of the failed one.
        Invocation call{invoke, fn, 0, {}};
        const int signal = fault::runGuarded(&invokeCatching, &call);
        if (signal != 0) {
            call.number = errFault;
            call.description = fault::describe(signal);
        } else if (call.number == 0) {
            return true;
        }
        const std::string text = trapMessage(call.number, call.description, procedure_, statementNumber(where));
        ++form_.boxDepth_;
        const TrapAnswer answer =
            form_.prompter().askTrap(QString::fromLatin1(frmMAIN::kTitle), QString::fromStdString(text));
        // Lowered before boxClosed, so trapBoxOpen() is already false there unless an outer box is
        // still open.
        --form_.boxDepth_;
        form_.boxClosed();
        switch (answer) {
        // _Exit ends the process at once: no destructors and no atexit handlers run.
        case TrapAnswer::Abort: std::_Exit(EXIT_FAILURE);
        case TrapAnswer::Retry: continue;
        case TrapAnswer::Ignore: return false;
        }
    }
}

} // namespace tarvosk
