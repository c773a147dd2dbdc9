#include "app/frm_main.h"
#include "app/trap.h"
#include "tools/tools_core.h"

#include <QDir>

namespace tarvosk {

void frmMAIN::Command4_Click() { Trap trap(*this, "Command4_Click"); }
void frmMAIN::cmdTEST_Click() { Trap trap(*this, "cmdTEST_Click"); }
void frmMAIN::tmrTEST_Timer() { Trap trap(*this, "tmrTEST_Timer"); }
void frmMAIN::tmrTEST24_Timer() { Trap trap(*this, "tmrTEST24_Timer"); }
void frmMAIN::cmdSENDMANUALY_Click() { Trap trap(*this, "cmdSENDMANUALY_Click"); }

QString frmMAIN::logFilePath()
{
#ifdef _WIN32
    return QStringLiteral("c:\\commlog.txt");
#else
    return QDir::home().filePath(QStringLiteral("commlog.txt"));
#endif
}

} // namespace tarvosk
