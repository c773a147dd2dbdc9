/*
 * Handles the server side of the window: choosing the template file, opening and closing the link,
 * showing its state on the button and sending the clock texts. cmdOPEN_Click stores the path,
 * cmdGASPARCONNECT_Click has loadTemplate read its first line into strFTCommand, and CASPAR_UPDATE
 * expands that line with the current clocks and sends it. tmrWS_Timer runs between connect and
 * disconnect and colours the button by socket state. Each step goes through the trap on its own,
 * so after Ignore the next step still runs.
 */
#include "app/frm_main.h"
#include "app/trap.h"
#include "output/output_core.h"
#include "platform/run_error.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace tarvosk {

namespace {

constexpr const char* kFtFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";

const QColor kLightRed(255, 128, 128);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// Yields UTF-8, which the trap reads back with QString::fromStdString, so file names with accents
// survive into the box.
std::string text(const QString& s)
{
    return s.toStdString();
}

// The operator messages: an OK box with the application's title and no icon.
void tell(Prompter& prompter, const QString& message)
{
    prompter.tell(QString::fromLatin1(frmMAIN::kTitle), message);
}

// Only a plain file counts: folders, devices, pipes and hidden files are treated as missing.
bool isNormalFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

void openForRead(QFile& file, const QString& path)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Asked only after the open has failed, to tell a missing file from one that exists but
        // can't be read.
        if (!file.exists()) {
            throw RunError(errFileNotFound, "File not found: " + text(file.fileName()));
        }
        throw RunError(errPathAccess,
                       "Path/File access error: " + text(file.fileName()) + " (" + text(file.errorString()) + ")");
    }
}

// Reads only as far as the first CR, so a long file costs no more than its first line.
std::string readFirstLine(QFile& file)
{
    // Reached with a closed file when the operator ignored a failed open, because the read is a
    // separate trapped statement.
    if (!file.isOpen()) {
        throw RunError(errBadFileNumber, "Bad file name or number: " + text(file.fileName()) + " is not open");
    }
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            throw RunError(errDeviceIO,
                           "Device I/O error: " + text(file.fileName()) + " (" + text(file.errorString()) + ")");
        }
        if (n == 0) {
            break;
        }
        const std::string_view got(chunk, static_cast<std::size_t>(n));
        const std::size_t cr = got.find('\r');
        // The CR is kept so that a file starting with one isn't taken for an empty file: it yields
        // one byte here and an empty line from firstLine. Only a file without any bytes raises the
        // error below.
        bytes.append(got.substr(0, cr == std::string_view::npos ? got.size() : cr + 1));
        if (cr != std::string_view::npos) {
            break;
        }
    }
    if (bytes.empty()) {
        throw RunError(errInputPastEnd, "Input past end of file");
    }
    return output::firstLine(bytes);
}

QString shortened(const QString& caption)
{
    // Goes through UTF-32 so that a character outside the basic plane counts as one and is never
    // cut in half, as it could be in UTF-16.
    return QString::fromStdU32String(output::shortenCaption(caption.toStdU32String()));
}

qsizetype characters(const QString& s)
{
    return static_cast<qsizetype>(s.toStdU32String().size());
}

} // namespace

// The label's text is for display and may be shortened; its tag keeps the full path, and
// loadTemplate opens the tag. A 60-character path whose last separator starts a 12-character tail
// shows its first 35 characters, "..." and that tail, 50 in all.
void frmMAIN::cmdOPEN_Click()
{
    Trap trap(*this, "cmdOPEN_Click");
    QStringList filters;
    std::optional<QString> chosen;
    trap([&] { filters = qtFilters(QString::fromLatin1(kFtFilter)); });
    trap([&] { chosen = prompter().chooseFile(filters); });
    // Also true when choosing failed and was ignored, since chosen is then still empty; label and
    // tag keep the earlier file.
    if (trap.test([&] { return !chosen.has_value(); })) {
        return;
    }
    trap([&] { lblFTFILE->setText(chosen.value()); });
    trap([&] { setTag(lblFTFILE, chosen.value()); });
    if (trap.test([&] { return characters(lblFTFILE->text()) > static_cast<qsizetype>(output::kCaptionWidth); })) {
        trap([&] { lblFTFILE->setText(shortened(lblFTFILE->text())); });
    }
}

// Runs on each connect, so an edited template takes effect at the next one. Only the two checks
// stop the connect; after an ignored read error strFTCommand keeps its previous value and the
// result is still true.
bool frmMAIN::loadTemplate(Trap& trap)
{
    if (trap.test([&] { return lblFTFILE->text().isEmpty(); })) {
        trap([&] { tell(prompter(), "Please select FT file first"); });
        return false;
    }
    if (trap.test([&] { return !isNormalFile(tagOf(lblFTFILE)); })) {
        trap([&] { tell(prompter(), "Error when open FT command file [" + tagOf(lblFTFILE) + "]"); });
        return false;
    }
    QFile file;
    trap([&] { openForRead(file, tagOf(lblFTFILE)); });
    trap([&] { strFTCommand = readFirstLine(file); });
    trap([&] { file.close(); });
    return true;
}

// The button's tag, not its caption, decides the direction: "connect" means the next click
// connects. Both branches set the tag and the caption, and the two must change together.
void frmMAIN::cmdGASPARCONNECT_Click()
{
    Trap trap(*this, "cmdGASPARCONNECT_Click");
    if (trap.test([&] { return tagOf(cmdGASPARCONNECT) == "connect"; })) {
        if (!loadTemplate(trap)) {
            return;
        }
        trap([&] { wsGASPAR->Connect(txtIP->text(), txtCASPARPORT->text()); });
        trap([&] { txtIP->setEnabled(false); });
        trap([&] { txtCASPARPORT->setEnabled(false); });
        trap([&] { Label1[3]->setEnabled(false); });
        trap([&] { cmdSENDMANUALY->setEnabled(true); });
        // Green is set without waiting for the link; the first tick of tmrWS replaces it with the
        // real state.
        trap([&] { setButtonColour(cmdGASPARCONNECT, kGreen); });
        trap([&] { cmdGASPARCONNECT->setText("Disconnect"); });
        trap([&] { setTag(cmdGASPARCONNECT, "disconnect"); });
        trap([&] { tmrWS->start(); }); // keeps the interval the last tick left
    } else {
        trap([&] { txtIP->setEnabled(true); });
        trap([&] { txtCASPARPORT->setEnabled(true); });
        trap([&] { Label1[3]->setEnabled(true); });
        trap([&] { cmdSENDMANUALY->setEnabled(false); });
        trap([&] { wsGASPAR->Close(); });
        trap([&] { setButtonColour(cmdGASPARCONNECT, kLightRed); });
        trap([&] { cmdGASPARCONNECT->setText("Connect"); });
        trap([&] { setTag(cmdGASPARCONNECT, "connect"); });
        trap([&] { tmrWS->stop(); });
    }
}

void frmMAIN::tmrWS_Timer()
{
    Trap trap(*this, "tmrWS_Timer");
    // Stays 0 when reading the state fails and is ignored, and the tick then takes the
    // not-connected path.
    int state = 0;
    // Read once, so that one tick acts on one state.
    trap([&] { state = wsGASPAR->State(); });
    if (trap.test([&] { return state != SocketControl::sckConnected; })) {
        trap([&] { tmrWS->setInterval(500); });
        // iBlink flips between 0 and 1 on each unconnected tick, so at 500 ms red and the plain
        // face alternate, one full cycle a second.
        if (trap.test([&] { return iBlink == 0; })) {
            trap([&] { setButtonColour(cmdGASPARCONNECT, kRed); });
            trap([&] { iBlink = static_cast<int16_t>(iBlink + 1); });
        } else {
            trap([&] { setButtonColour(cmdGASPARCONNECT, buttonFace()); });
            trap([&] { iBlink = 0; });
        }
    } else {
        // A connected link is polled more slowly, so a drop can take up to two seconds to show on
        // the button.
        trap([&] { tmrWS->setInterval(2000); });
        trap([&] { setButtonColour(cmdGASPARCONNECT, kGreen); });
    }
}

bool frmMAIN::linkUp() const
{
    return output::isLinkUp(wsGASPAR->State());
}

// Sends when either clock text differs from the last one sent, or when iSameCount has passed 10.
// With bResend on and steady clocks, the ten calls after a send bring the count to 1 through 10
// and return; the eleventh makes it 11, sends again and resets it.
void frmMAIN::CASPAR_UPDATE()
{
    Trap trap(*this, "CASPAR_UPDATE");
    if (trap.test([&] { return bResend; })) {
        // Held at the top of its range: the dispatch only asks whether it is above 10.
        trap([&] { iSameCount = iSameCount < 32767 ? static_cast<int16_t>(iSameCount + 1) : iSameCount; });
    }
    if (trap.test([&] { return strClock == strClockSent && strClock24 == strClock24Sent && iSameCount <= 10; })) {
        return;
    }
    // Comes before the link test, so the clocks on screen follow the frames without a connection
    // too.
    trap([&] { lblTIME->setText(fromBytes(strClock)); });
    trap([&] { lblTIME24->setText(fromBytes(strClock24)); });
    // Leaving here keeps the sent texts and the count as they were, so a change made while the
    // link is down still counts as unsent once it is up.
    if (trap.test([&] { return !linkUp(); })) {
        return;
    }
    std::string line;
    // With the template CG '{@TIMER}' and the clock 09:59 the line becomes CG \"09:59\" followed
    // by CR LF.
    trap([&] { line = output::expandTemplate(strFTCommand, strClock, strClock24); });
    trap([&] { wsGASPAR->SendData(line); });
    trap([&] { strClockSent = strClock; });
    trap([&] { strClock24Sent = strClock24; });
    trap([&] { iSameCount = 0; });
}

} // namespace tarvosk
