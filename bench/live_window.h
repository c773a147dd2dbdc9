#pragma once
// The real window wired up as the operator would: serial port 1 open on a pty, the example FT file
// chosen and the link connected to a server on 127.0.0.1. Shared by the two benchmark programs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include "app/frm_main.h"
#include "support/pty.h"
#include "support/scripted_prompter.h"
#include "support/wait.h"

namespace tarvosk::bench {

inline const char* kExampleFile = TARVOSK_SOURCE_DIR "/examples/clock-command.txt";

using test::waitUntil;

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

struct LiveWindow {
    test::Pty pty;
    test::ScriptedPrompter prompter;
    PortMap ports;
    std::unique_ptr<frmMAIN> window;

    // port 0: no server link.
    explicit LiveWindow(quint16 serverPort, bool history)
    {
        ports.map(1, pty.slavePath());
        window = std::make_unique<frmMAIN>(prompter, ports);
        window->show();
        if (history != window->chkSHOW->isChecked()) {
            window->chkSHOW->click();
        }
        window->cmdSERIALOPEN->click();
        if (!window->MSComm1->portOpen()) {
            fail("the serial port did not open on the pty");
        }
        if (serverPort != 0) {
            prompter.files.push_back(QString::fromUtf8(kExampleFile));
            window->cmdOPEN->click();
            window->txtIP->setText("127.0.0.1");
            window->txtCASPARPORT->setText(QString::number(serverPort));
            window->cmdGASPARCONNECT->click();
            if (!waitUntil([&] { return window->linkUp(); })) {
                fail("the link to the server did not come up");
            }
        }
        // The master never blocks us: when the pty is full we let the window read and try again.
        ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
    }

    // Writes the bytes to the pty, running the window's events whenever the pty is full.
    void write(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(pty.masterFd(), data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                fail("pty write failed");
            } else {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
        }
    }
};

} // namespace tarvosk::bench
