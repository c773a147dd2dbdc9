#include "app/frm_main.h"
#include "app/trap.h"
#include "output/output_core.h"

namespace tarvosk {

void frmMAIN::cmdOPEN_Click() { Trap trap(*this, "cmdOPEN_Click"); }
void frmMAIN::cmdGASPARCONNECT_Click() { Trap trap(*this, "cmdGASPARCONNECT_Click"); }
void frmMAIN::tmrWS_Timer() { Trap trap(*this, "tmrWS_Timer"); }
bool frmMAIN::loadTemplate(Trap&) { return false; }

bool frmMAIN::linkUp() const { return output::isLinkUp(wsGASPAR->State()); }

void frmMAIN::CASPAR_UPDATE()
{
    Trap trap(*this, "CASPAR_UPDATE");
    if (trap.test([&] { return bResend; })) {
        trap([&] { iSameCount = iSameCount < 32767 ? static_cast<int16_t>(iSameCount + 1) : iSameCount; });
    }
    if (trap.test([&] { return strClock == strClockSent && strClock24 == strClock24Sent && iSameCount <= 10; })) {
        return;
    }
    trap([&] { lblTIME->setText(QString::fromLatin1(strClock.data(), static_cast<qsizetype>(strClock.size()))); });
    trap([&] { lblTIME24->setText(QString::fromLatin1(strClock24.data(), static_cast<qsizetype>(strClock24.size()))); });
    if (trap.test([&] { return !linkUp(); })) {
        return;
    }
    std::string line;
    trap([&] { line = output::expandTemplate(strFTCommand, strClock, strClock24); });
    trap([&] { wsGASPAR->SendData(line); });
    trap([&] { strClockSent = strClock; });
    trap([&] { strClock24Sent = strClock24; });
    trap([&] { iSameCount = 0; });
}

} // namespace tarvosk
