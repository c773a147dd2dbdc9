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
#include "support/wait.h"

namespace tarvosk::test {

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
