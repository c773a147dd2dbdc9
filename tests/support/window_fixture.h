#pragma once
// The real window on the offscreen platform with a scripted prompter, and small waiting helpers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/frm_main.h"
#include "support/scripted_prompter.h"

namespace tarvosk::test {

// Runs the event loop until pred holds or timeoutMs passes; returns pred's last value.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) {
            return pred();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

inline QStringList historyLines(const frmMAIN& w)
{
    QStringList lines;
    for (int i = 0; i < w.List1->count(); ++i) {
        lines << w.List1->item(i)->text();
    }
    return lines;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { window = std::make_unique<frmMAIN>(prompter, ports); }
    // Rebuild the window after changing the port map.
    void recreate() { window = std::make_unique<frmMAIN>(prompter, ports); }

    ScriptedPrompter prompter;
    PortMap ports;
    std::unique_ptr<frmMAIN> window;
};

} // namespace tarvosk::test
