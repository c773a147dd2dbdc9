/*
 * Runs the operator tools: saving the list to the log file, the clock simulator and the manual
 * send. The simulator's two timers count down separate counters, store the results in strClock and
 * strClock24, the texts the serial frames also set, and call CASPAR_UPDATE. The manual send
 * bypasses that path and gives its line straight to the socket.
 */
#include "app/frm_main.h"
#include "app/trap.h"
#include "output/output_core.h"
#include "platform/run_error.h"
#include "tools/tools_core.h"

#include <QDir>
#include <QFile>

namespace tarvosk {

namespace {

std::string text(const QString& s)
{
    return s.toStdString(); // the box reads its text back as UTF-8
}

// Unbuffered, so a write that fails shows at its own line and not later at the close.
void openForAppend(QFile& file)
{
    if (file.isOpen()) {
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        throw RunError(errPathAccess,
                       "Path/File access error: " + text(file.fileName()) + " (" + text(file.errorString()) + ")");
    }
}

// Takes the line by value, as the CR LF is added to its own copy.
void writeLine(QFile& file, QByteArray line)
{
    if (!file.isOpen()) {
        throw RunError(errBadFileNumber, "Bad file name or number: " + text(file.fileName()) + " is not open");
    }
    line += "\r\n";
    // A partial write counts as a failure too, not just the -1 of an error.
    if (file.write(line) != line.size()) {
        throw RunError(errDeviceIO,
                       "Device I/O error: " + text(file.fileName()) + " (" + text(file.errorString()) + ")");
    }
}

} // namespace

// Appends a separator and all rows to the log file, then empties the list. Rows are written from
// the top; new ones are inserted at row 0, so a block runs from newest to oldest.
void frmMAIN::Command4_Click()
{
    Trap trap(*this, "Command4_Click");
    QFile file(logPath_);
    trap([&] { openForAppend(file); });
    trap([&] { writeLine(file, QByteArray(tools::kLogSeparator.data(), tools::kLogSeparator.size())); });
    int last = -1;
    trap([&] { last = List1->count() - 1; });
    for (int i = 0; i <= last; ++i) {
        // The rows hold the bytes HistoryAdd was given, one per character.
        trap([&] {
            const QListWidgetItem* row = List1->item(i);
            if (row == nullptr) throw RunError(errSubscript, "Subscript out of range: row " + std::to_string(i));
            writeLine(file, row->text().toLatin1());
        });
    }
    trap([&] { file.close(); });
    trap([&] { List1->clear(); });
}

// The button's tag is the state: empty means stopped. While the simulator runs, the serial button
// is disabled, so the port cannot be opened on top of it.
void frmMAIN::cmdTEST_Click()
{
    Trap trap(*this, "cmdTEST_Click");
    if (trap.test([&] { return tagOf(cmdTEST).isEmpty(); })) {
        trap([&] { cmdSERIALOPEN->setEnabled(false); });
        trap([&] { iTestMin = 10; });
        // The first tick takes the second to 0 and borrows, so the first text shown is "09:59".
        trap([&] { iTestSec = 1; });
        trap([&] { tmrTEST->start(); });
        trap([&] { setTag(cmdTEST, "stop"); });
        trap([&] { cmdTEST->setText("Stop"); });
        trap([&] { iTest24Sec = 24; });
        // One above the usual reload of 9, because the timer counts down before it makes the text.
        trap([&] { iTest24Tenth = 10; });
        trap([&] { tmrTEST24->start(); });
    } else {
        trap([&] { tmrTEST->stop(); });
        trap([&] { setTag(cmdTEST, ""); });
        trap([&] { cmdTEST->setText("Test"); });
        trap([&] { tmrTEST24->stop(); });
        trap([&] { cmdSERIALOPEN->setEnabled(true); });
        // Only the labels are reset; strClock and strClock24 keep their last texts.
        trap([&] { lblTIME->setText("--:--.--"); });
        trap([&] { lblTIME24->setText("--.--"); });
    }
}

// Steps the members as stepGameClock steps its arguments. The minute is tested after the borrow,
// so 01:01 is followed by 10:01 and minute 0 is never shown.
void frmMAIN::tmrTEST_Timer()
{
    Trap trap(*this, "tmrTEST_Timer");
    trap([&] { iTestSec = static_cast<int16_t>(iTestSec - 1); });
    if (trap.test([&] { return iTestSec == 0; })) {
        trap([&] { iTestMin = static_cast<int16_t>(iTestMin - 1); });
        trap([&] { iTestSec = 59; });
    }
    if (trap.test([&] { return iTestMin == 0; })) {
        trap([&] { iTestMin = 10; });
        trap([&] { iTestSec = 1; });
    }
    trap([&] { strClock = tools::minuteSecondText(iTestMin, iTestSec); });
    trap([&] { CASPAR_UPDATE(); });
}

void frmMAIN::tmrTEST24_Timer()
{
    Trap trap(*this, "tmrTEST24_Timer");
    trap([&] { iTest24Tenth = static_cast<int16_t>(iTest24Tenth - 1); });
    if (trap.test([&] { return iTest24Tenth == 0; })) {
        trap([&] { iTest24Sec = static_cast<int16_t>(iTest24Sec - 1); });
        trap([&] { iTest24Tenth = 9; });
    }
    trap([&] { strClock24 = tools::twoDigits(iTest24Sec); });
    if (trap.test([&] { return iTest24Sec < 5; })) {
        trap([&] { strClock24 = tools::secondTenthText(iTest24Sec, iTest24Tenth); });
    }
    // Reloads after the text is made: 1 and 1 step to 0 and 9, "0.9" is shown, and the next tick
    // starts from 24 and 9 and shows "24".
    if (trap.test([&] { return iTest24Sec == 0; })) {
        trap([&] { iTest24Sec = 24; });
        trap([&] { iTest24Tenth = 9; });
    }
    trap([&] { CASPAR_UPDATE(); });
}

// Sends one line with the minute and second of the current time as the game clock: at 14:07:30 it
// is "07:30". strClock and strClock24 are left alone.
void frmMAIN::cmdSENDMANUALY_Click()
{
    Trap trap(*this, "cmdSENDMANUALY_Click");
    if (trap.test([&] { return !linkUp(); })) {
        return;
    }
    std::string clock;
    trap([&] {
        const QTime now = clock_(); // read once, so minute and second belong to the same moment
        clock = tools::minuteSecondText(now.minute(), now.second());
    });
    if (trap.test([&] { return strTest24.empty(); })) {
        trap([&] { strTest24 = "24"; });
    } else {
        // Each click moves the value on by one: "24", "23" and so on down to "00", then "24"
        // again.
        trap([&] { strTest24 = tools::nextTest24(strTest24); });
    }
    std::string line;
    trap([&] { line = output::expandTemplate(strFTCommand, clock, strTest24); });
    trap([&] { wsGASPAR->SendData(line); });
}

QString frmMAIN::logFilePath()
{
#ifdef _WIN32
    return QStringLiteral("c:\\commlog.txt");
#else
    return QDir::home().filePath(QStringLiteral("commlog.txt"));
#endif
}

} // namespace tarvosk
