#pragma once
// The window with a serial port mapped to a real pty, and a prompter that can act while its box is up.
#include <fstream>
#include <functional>
#include <memory>

#include "app/trap.h"
#include "support/pty.h"
#include "support/window_fixture.h"

namespace tarvosk::test {

// Runs onTrap (when set) before answering, as the operator would act while the box is shown.
struct HookedPrompter : ScriptedPrompter {
    std::function<void(const QString& text)> onTrap;
    TrapAnswer askTrap(const QString& title, const QString& text) override
    {
        if (onTrap) {
            onTrap(text);
        }
        return ScriptedPrompter::askTrap(title, text);
    }
};

class SerialTest : public ::testing::Test {
  protected:
    void SetUp() override { build(); }
    // The window again, after a change of the port map.
    void build() { window = std::make_unique<frmMAIN>(prompter, ports); }
    void mapPty(int port = 1)
    {
        ports.map(port, pty.slavePath());
        build();
    }
    void click() { window->cmdSERIALOPEN->click(); }
    // Writes the bytes and waits until the window has taken them in and pred holds.
    bool feed(const std::string& bytes, const std::function<bool()>& pred)
    {
        pty.write(bytes);
        return waitUntil(pred);
    }

    Pty pty;
    HookedPrompter prompter;
    PortMap ports;
    std::unique_ptr<frmMAIN> window;
};

// The statement number of the first line of the serial handlers' file that holds marker.
inline int serialStatement(const std::string& marker)
{
    const std::string file = "src/serial/serial_handlers.cpp";
    int base = 0;
    std::size_t count = 0;
    const StatementFile* files = statementFiles(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (files[i].path == file) {
            base = files[i].base;
        }
    }
    std::ifstream in(TARVOSK_SOURCE_DIR "/" + file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find(marker) != std::string::npos) {
            return base + n;
        }
    }
    return -1;
}

} // namespace tarvosk::test
