#pragma once
// The handler error trap. Each statement of a handler runs through it; on an error it shows
// Abort / Retry / Ignore: Abort ends the program, Retry runs the statement again, Ignore goes on after it.
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarvosk {

class frmMAIN;

// One rising sequence of statement numbers through the window's files: each file's base plus the line.
struct StatementFile {
    const char* path; // relative to the source root
    int base;
};
const StatementFile* statementFiles(std::size_t& count);
int statementNumber(const std::source_location& where);

// The text of the trap box: four lines joined by CR LF.
std::string trapMessage(int number, std::string_view description, std::string_view procedure, int line);

class Trap {
  public:
    Trap(frmMAIN& form, const char* procedure) : form_(form), procedure_(procedure) {}

    // One statement. Returns false when it failed and the operator chose Ignore.
    template <class F> bool operator()(F&& statement, std::source_location where = std::source_location::current())
    {
        return run(&call<std::remove_reference_t<F>>, &statement, where);
    }

    // The test of a conditional: its value, or true when it failed and was ignored (the block is entered).
    template <class F> bool test(F&& condition, std::source_location where = std::source_location::current())
    {
        bool value = false;
        auto statement = [&] { value = condition(); };
        if (!run(&call<decltype(statement)>, &statement, where)) {
            return true;
        }
        return value;
    }

    const char* procedure() const { return procedure_; }

  private:
    template <class F> static void call(void* fn) { (*static_cast<F*>(fn))(); }
    bool run(void (*invoke)(void*), void* fn, const std::source_location& where);

    frmMAIN& form_;
    const char* procedure_;
};

} // namespace tarvosk
