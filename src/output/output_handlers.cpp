#include "app/frm_main.h"
#include "app/trap.h"
#include "output/output_core.h"

namespace tarvosk {

void frmMAIN::cmdOPEN_Click() { Trap trap(*this, "cmdOPEN_Click"); }
void frmMAIN::cmdGASPARCONNECT_Click() { Trap trap(*this, "cmdGASPARCONNECT_Click"); }
void frmMAIN::tmrWS_Timer() { Trap trap(*this, "tmrWS_Timer"); }
void frmMAIN::CASPAR_UPDATE() { Trap trap(*this, "CASPAR_UPDATE"); }
bool frmMAIN::loadTemplate(Trap&) { return false; }
bool frmMAIN::linkUp() const { return false; }

} // namespace tarvosk
