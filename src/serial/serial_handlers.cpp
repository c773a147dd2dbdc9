#include "app/frm_main.h"
#include "app/trap.h"
#include "serial/serial_core.h"

namespace tarvosk {

void frmMAIN::cmdSERIALOPEN_Click() { Trap trap(*this, "cmdSERIALOPEN_Click"); }
void frmMAIN::MSComm1_OnComm() { Trap trap(*this, "MSComm1_OnComm"); }
void frmMAIN::Command1_Click()
{
    Trap trap(*this, "Command1_Click");
    trap([&] { strSequence.clear(); });
}
void frmMAIN::handleFrame(Trap&) {}

} // namespace tarvosk
