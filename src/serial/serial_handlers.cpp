/*
 * Collects the serial port's bytes into frames and turns recognised frames into the clock texts.
 * cmdSERIALOPEN_Click sets up the port; each receive event then appends hex tokens to strSequence,
 * a member, so a frame cut across events goes on growing. A 0D token hands the text to frameEnd,
 * which calls handleFrame and then empties the buffer. handleFrame sorts the frame by pattern or
 * by token position, stores strClock or strClock24 and calls CASPAR_UPDATE.
 */
#include "app/frm_main.h"
#include "app/trap.h"
#include "platform/run_error.h"
#include "serial/serial_core.h"

namespace tarvosk {

using serial::decimalValue;
using serial::integerValue;
using serial::leadingDigitsValue;

namespace {

// A pattern box read afresh for every frame, parsed again only when its text has changed since the last
// frame. Keyed by the text alone, so windows may share a slot.
struct PatternSlot {
    QString text;
    serial::Pattern pattern;
    // Forces a parse on first use: a new slot's text is empty and would otherwise compare equal to
    // an empty box.
    bool parsed = false;
};

// One slot for each box; a shared one would be parsed again at every call while the three texts
// differ.
PatternSlot g_clockPattern, g_24Pattern, g_24OffPattern;

bool matchesBox(PatternSlot& slot, const QLineEdit* box, std::string_view frame)
{
    const QString text = box->text();
    if (!slot.parsed || text != slot.text) {
        // UTF-8, not Latin-1: a character Latin-1 lacks would turn into "?" and match anything.
        const QByteArray bytes = text.toUtf8();
        // Pattern keeps parsed elements and no view of its source, so the local bytes may go at
        // the end of this block.
        slot.pattern = serial::Pattern(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        slot.text = text;
        slot.parsed = true;
    }
    return slot.pattern.matches(frame);
}

// The token list of the frame being handled; its storage is kept between frames. A nested frame end
// (none is expected: handlers do not overlap) would simply start with an empty list.
std::vector<std::string_view> g_spareTokens;

} // namespace

// The button's caption is the state: "Open" takes the opening branch, any other text the closing
// one. The boxes are read in both cases, because the closing row in the list also names the port.
void frmMAIN::cmdSERIALOPEN_Click()
{
    Trap trap(*this, "cmdSERIALOPEN_Click");
    int16_t port = 0;
    std::string speed, parity, data, settings;
    trap([&] {
        bool ok = false;
        // With nothing selected the index is -1 and the text empty, so toShort fails just as it
        // does for letters or a number beyond 16 bits.
        port = cmbSERIALPORT->itemText(cmbSERIALPORT->currentIndex()).toShort(&ok);
        if (!ok) throw RunError(errTypeMismatch, "Type mismatch");
    });
    trap([&] { speed = cmbSERIALSPEED->itemText(cmbSERIALSPEED->currentIndex()).toStdString(); });
    trap([&] { parity = cmbSERIALPARITY->itemText(cmbSERIALPARITY->currentIndex()).left(1).toStdString(); });
    trap([&] { data = cmbSERIALDATA->itemText(cmbSERIALDATA->currentIndex()).toStdString(); });
    if (trap.test([&] { return cmdSERIALOPEN->text() == "Open"; })) {
        // cmdTEST_Click disables this button in the same way, since the simulator and the port
        // write the same strClock and strClock24.
        trap([&] { cmdTEST->setEnabled(false); });
        trap([&] { MSComm1->InputMode = 1; });
        trap([&] { MSComm1->RThreshold = 1; });
        trap([&] { MSComm1->InputLen = 0; });
        // For example "19200", "N" and "8" give "19200,N,8,1". The text is needed again for the
        // list row below.
        trap([&] { settings = serial::settingsString(speed, parity, data); });
        trap([&] { MSComm1->setSettings(settings); });
        trap([&] { MSComm1->setCommPort(port); });
        trap([&] { cmbSERIALPORT->setEnabled(false); });
        trap([&] { cmbSERIALSPEED->setEnabled(false); });
        trap([&] { cmbSERIALPARITY->setEnabled(false); });
        trap([&] { cmbSERIALDATA->setEnabled(false); });
        trap([&] { Label1[0]->setEnabled(false); });
        trap([&] { MSComm1->setPortOpen(true); });
        trap(
            [&] { List1->insertItem(0, fromBytes("COMM " + std::to_string(port) + " open using " + settings + ".")); });
        trap([&] { cmdSERIALOPEN->setText("Stop"); });
    } else {
        if (trap.test([&] { return MSComm1->portOpen(); })) {
            trap([&] { MSComm1->setPortOpen(false); });
        }
        trap([&] { cmbSERIALPORT->setEnabled(true); });
        trap([&] { cmbSERIALSPEED->setEnabled(true); });
        trap([&] { cmbSERIALPARITY->setEnabled(true); });
        trap([&] { cmbSERIALDATA->setEnabled(true); });
        trap([&] { Label1[0]->setEnabled(true); });
        trap([&] { List1->insertItem(0, fromBytes("COMM " + std::to_string(port) + " close.")); });
        trap([&] { cmdSERIALOPEN->setText("Open"); });
        trap([&] { cmdTEST->setEnabled(true); });
    }
}

// One event can deliver part of a frame, or the end of one and the start of the next, so the end
// is looked for after every byte.
void frmMAIN::MSComm1_OnComm()
{
    Trap trap(*this, "MSComm1_OnComm");
    if (trap.test([&] { return MSComm1->CommEvent() != SerialControl::comEvReceive; })) {
        return;
    }
    QByteArray input;
    qsizetype last = -1;
    std::string token;
    trap([&] { input = MSComm1->Input(); });
    // Empty input gives -1, and the loop does not run.
    trap([&] { last = input.size() - 1; });
    for (qsizetype i = 0; i <= last; ++i) {
        trap([&] { token = serial::hexToken(static_cast<std::uint8_t>(input.at(i))); });
        // The dash goes in front, so bytes 02 0D become "-02-0D". Split at the dashes, token 0 is
        // empty and the frame's first byte is token 1. The ending 0D is part of the frame too.
        trap([&] { strSequence.append("-").append(token); });
        if (trap.test([&] { return token == "0D"; })) {
            frameEnd(trap);
        }
    }
}

// Drops the frame collected so far; the next byte received starts a new one.
void frmMAIN::Command1_Click()
{
    Trap trap(*this, "Command1_Click");
    trap([&] { strSequence.clear(); });
}

// Ends a frame with whatever strSequence holds, without waiting for a 0D, under the same trap name
// as the serial event.
void frmMAIN::handleSequence()
{
    Trap trap(*this, "MSComm1_OnComm");
    frameEnd(trap);
}

void frmMAIN::frameEnd(Trap& trap)
{
    if (trap.test([&] { return bShowHistory; })) {
        trap([&] { HistoryAdd("[" + strSequence + "]"); });
    }
    handleFrame(trap);
    // Must come after handleFrame, whose tokens are views into this string.
    trap([&] { strSequence.clear(); });
}

// The three flags are independent: one frame can set both bIs24 and bIs24Off, and the blocks below
// run in an order that relies on it. The length is checked only when sorting by position; with
// patterns on, a short frame can match, and token() then raises RunError 9.
void frmMAIN::handleFrame(Trap& trap)
{
    std::vector<std::string_view> tokens = std::move(g_spareTokens);
    std::string clockText, shotText;
    auto token = [&](std::size_t index) { return serial::tokenAt(tokens, index); };

    trap([&] { serial::splitTokens(strSequence, tokens); });
    trap([&] { bIsClock = false; });
    trap([&] { bIs24 = false; });
    trap([&] { bIs24Off = false; });
    if (trap.test([&] { return bUsePattern; })) {
        trap([&] { bIsClock = matchesBox(g_clockPattern, txtPATTERN_CLOCK, strSequence); });
        trap([&] { bIs24 = matchesBox(g_24Pattern, txtPATTERN_24, strSequence); });
        trap([&] { bIs24Off = matchesBox(g_24OffPattern, txtPATTERN_24OFF, strSequence); });
    } else if (trap.test([&] { return static_cast<qsizetype>(tokens.size()) - 1 >= 10; })) {
        // At least eleven tokens exist here, numbers 0 to 10, which means ten bytes or more.
        if (trap.test([&] { return token(4) == "C1" && token(5) == "03"; })) {
            trap([&] { bIsClock = true; });
        }
        if (trap.test([&] { return token(4) == "C1" && token(5) == "45"; })) {
            trap([&] { bIs24 = true; });
        }
        // Token 8 may hold hex letters, which leadingDigitsValue accepts: "2A" counts as 2, while
        // "91" counts as 91 and means off.
        if (trap.test([&] { return token(4) == "C1" && token(5) == "45" && leadingDigitsValue(token(8)) > 24; })) {
            trap([&] { bIs24Off = true; });
        }
    }

    if (trap.test([&] { return bIsClock; })) {
        // The hex tokens serve directly as decimal text: bytes 0x05 and 0x00 give "05:00".
        trap([&] { clockText = std::string(token(9)) + ":" + std::string(token(10)); });
        // With minutes at "00" the text changes to seconds and tenths: tokens "42" and "07" give
        // "42.7".
        if (trap.test([&] { return token(9) == "00"; })) {
            trap([&] { clockText = std::string(token(10)) + "." + decimalValue(token(11)); });
        }
        trap([&] { strClock = clockText; });
        if (trap.test([&] { return bShowHistory; })) {
            trap([&] { HistoryAdd("Clock:" + clockText); });
        }
    }

    if (trap.test([&] { return bIs24; })) {
        trap([&] { shotText = std::string(token(8)); });
        // Tokens "04" and "07" give "4.7", while "24" stays as it is. A token with hex letters
        // raises RunError 13 here.
        if (trap.test([&] { return integerValue(token(8)) < 5; })) {
            trap([&] { shotText = decimalValue(token(8)) + "." + decimalValue(token(9)); });
        }
        if (trap.test([&] { return shotText == "91"; })) {
            trap([&] { shotText.clear(); });
        }
        trap([&] { strClock24 = shotText; });
        if (trap.test([&] { return bShowHistory; })) {
            trap([&] { HistoryAdd("Clock24:" + shotText); });
        }
    }

    // Runs after the bIs24 block, so a frame that set both flags ends with an empty text: "30" is
    // stored above and cleared here.
    if (trap.test([&] { return bIs24Off; })) {
        trap([&] { strClock24.clear(); });
        if (trap.test([&] { return bShowHistory; })) {
            trap([&] { HistoryAdd("Clock24:Is Off"); });
        }
    }

    // Called for unrecognised frames as well, because with Resend on every frame counts towards
    // the repeat.
    trap([&] { CASPAR_UPDATE(); });
    // The views are stale once frameEnd clears strSequence; the next frame refills the list before
    // reading it.
    g_spareTokens = std::move(tokens);
}

} // namespace tarvosk
