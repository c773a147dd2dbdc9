// Tarvosk: scoreboard serial frames in, clock texts on screen and AMCP lines out.
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>

#include "app/frm_main.h"
#include "platform/port_map.h"
#include "platform/prompter.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv); // takes Qt's own options out of argv
    // A style that draws a button's background colour, which the Connect button's state needs.
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    std::vector<std::string> args(argv + 1, argv + argc);
    const tarvosk::CommandLine cmd = tarvosk::parseCommandLine(args);
    if (!cmd.error.empty()) {
        std::fprintf(stderr, "tarvosk: %s\n", cmd.error.c_str());
        return 2;
    }
    tarvosk::QtPrompter prompter;
    tarvosk::frmMAIN window(prompter, cmd.ports);
    window.show();
    return app.exec();
}
