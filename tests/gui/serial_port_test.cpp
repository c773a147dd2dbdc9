// Open and Stop on a real pty: the history lines, captions and enabled states, the line settings the
// device ends up with, raw 8-bit input, a failed open answered with Ignore, Retry or Abort, and a device
// that vanishes while open.
#include <QAbstractEventDispatcher>
#include <QTemporaryDir>
#include <asm/termbits.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

#include "serial/serial_core.h"
#include "serial_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// Drives the window's Open/Stop button against a pty and checks the result from three sides: the
// controls, as a snapshot from controlsOf; the history list, whose newest line is item 0; and the
// device's line settings, read by lineOf. The same click opens and then closes the port. A test
// sets up the port map and builds the window before it takes a reference to it, because build
// replaces the window object. Failed opens arrive at the scripted prompter, whose onTrap hook acts
// or takes a snapshot while the box is up.
struct Controls {
    bool test, port, speed, parity, data, header;
    QString caption;
    int lines;
};

Controls controlsOf(const frmMAIN& w)
{
    // The values are matched to the fields of Controls by position, so both orders must stay the
    // same; two swapped bools would still compile.
    return {w.cmdTEST->isEnabled(),        w.cmbSERIALPORT->isEnabled(),
            w.cmbSERIALSPEED->isEnabled(), w.cmbSERIALPARITY->isEnabled(),
            w.cmbSERIALDATA->isEnabled(),  w.Label1[0]->isEnabled(),
            w.cmdSERIALOPEN->text(),       w.List1->count()};
}

void expectClosedControls(const frmMAIN& w)
{
    const Controls c = controlsOf(w);
    // All six must be enabled here and all six disabled in expectOpenControls, so a half-switched
    // window fails both checks.
    EXPECT_TRUE(c.test && c.port && c.speed && c.parity && c.data && c.header);
    EXPECT_EQ(c.caption, "Open");
}

void expectOpenControls(const frmMAIN& w)
{
    const Controls c = controlsOf(w);
    EXPECT_FALSE(c.test || c.port || c.speed || c.parity || c.data || c.header);
    EXPECT_EQ(c.caption, "Stop");
}

// What the device holds, read on a descriptor of our own. A Linux pty keeps itself at 8 data bits without
// parity whatever is asked (it has no wire), but it keeps the odd and the stick (mark/space) bits of a
// parity request: they show that the request reached the device. On a pty, Even looks like None.
struct Line {
    unsigned speed = 0;
    bool parityOdd = false, parityStick = false;
    bool oneStop = false, raw = false, noFlowControl = false;
};

Line lineOf(int fd)
{
    // termios2 holds the speed as a plain number. That matters for 14400 and 28800, which have no
    // B constant in the classic Linux termios interface.
    termios2 t{};
    Line line;
    if (::ioctl(fd, TCGETS2, &t) != 0) {
        // The defaults returned here have speed 0 and every flag false, so a failed read fails the
        // caller's checks instead of passing them.
        return line;
    }
    line.speed = t.c_ospeed;
    line.parityOdd = t.c_cflag & PARODD;
    line.parityStick = t.c_cflag & CMSPAR;
    line.oneStop = !(t.c_cflag & CSTOPB);
    // Any of these flags would alter or hold back input: ICRNL would turn the frame end 0D into
    // 0A, ISTRIP would cut C1 down to 41, and ICANON would hold bytes until a line is complete.
    line.raw = !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | BRKINT)) && !(t.c_oflag & OPOST) &&
               !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    line.noFlowControl = !(t.c_cflag & CRTSCTS) && !(t.c_iflag & (IXON | IXOFF));
    return line;
}

void select(QComboBox* box, const QString& text)
{
    const int at = box->findText(text);
    // Stops a missing entry (-1) from reaching setCurrentIndex, which would clear the selection.
    // The ASSERT leaves only this helper, not the calling test.
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
}

} // namespace

TEST_F(SerialTest, OpenAndStopWithTheStartSelections)
{
    mapPty();
    frmMAIN& w = *window;
    expectClosedControls(w);
    for (int i = 0; i < 1000; ++i) {
        w.List1->addItem(QString("old %1").arg(i));
    }
    ASSERT_FALSE(w.bShowHistory);

    click();
    EXPECT_TRUE(prompter.trapTexts.empty());
    EXPECT_TRUE(w.MSComm1->portOpen());
    EXPECT_EQ(w.MSComm1->settings(), "19200,N,8,1");
    EXPECT_EQ(w.MSComm1->commPort(), 1);
    EXPECT_EQ(w.MSComm1->InputMode, 1);
    EXPECT_EQ(w.MSComm1->RThreshold, 1);
    EXPECT_EQ(w.MSComm1->InputLen, 0);
    expectOpenControls(w);
    // Written directly, with History off and past the cap of 1000.
    ASSERT_EQ(w.List1->count(), 1001);
    EXPECT_EQ(w.List1->item(0)->text(), "COMM 1 open using 19200,N,8,1.");

    click();
    EXPECT_TRUE(prompter.trapTexts.empty());
    EXPECT_FALSE(w.MSComm1->portOpen());
    expectClosedControls(w);
    ASSERT_EQ(w.List1->count(), 1002);
    EXPECT_EQ(w.List1->item(0)->text(), "COMM 1 close.");
    EXPECT_EQ(w.List1->item(1)->text(), "COMM 1 open using 19200,N,8,1.");
}

TEST_F(SerialTest, TheSelectedSettingsReachTheDevice)
{
    // Ports 1 and 3 both stand for the pty; a descriptor of our own reads its line settings.
    ports.map(3, pty.slavePath());
    mapPty(1);
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK keeps
    // the open from waiting for a carrier.
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    frmMAIN& w = *window;
    // No two rows share a speed, so a value left on the device by the row before cannot pass for
    // the new one.
    struct Case {
        const char *port, *speed, *parity, *data, *settings;
        unsigned baud;
    } cases[] = {
        {"1", "19200", "None", "8", "19200,N,8,1", 19200}, {"3", "300", "Space", "7", "300,S,7,1", 300},
        {"1", "14400", "Even", "7", "14400,E,7,1", 14400}, {"1", "28800", "Odd", "8", "28800,O,8,1", 28800},
        {"3", "9600", "Mark", "8", "9600,M,8,1", 9600},    {"1", "1200", "Odd", "7", "1200,O,7,1", 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        select(w.cmbSERIALPORT, c.port);
        select(w.cmbSERIALSPEED, c.speed);
        select(w.cmbSERIALPARITY, c.parity);
        select(w.cmbSERIALDATA, c.data);
        click();
        ASSERT_TRUE(w.MSComm1->portOpen())
            << (prompter.trapTexts.empty() ? "" : prompter.trapTexts.back().toStdString());
        EXPECT_EQ(w.List1->item(0)->text(), QString("COMM %1 open using %2.").arg(c.port, c.settings));
        const Line line = lineOf(fd);
        EXPECT_EQ(line.speed, c.baud);
        const char p = c.parity[0];
        if (p != 'N') {
            // Mark sets both the odd and the stick bit, Space only the stick bit, Odd only the odd
            // bit, and Even neither.
            EXPECT_EQ(line.parityOdd, p == 'O' || p == 'M');
            EXPECT_EQ(line.parityStick, p == 'M' || p == 'S');
        }
        EXPECT_TRUE(line.oneStop);
        EXPECT_TRUE(line.raw);
        EXPECT_TRUE(line.noFlowControl);
        click();
        EXPECT_EQ(w.List1->item(0)->text(), QString("COMM %1 close.").arg(c.port));
        EXPECT_FALSE(w.MSComm1->portOpen());
    }
    EXPECT_TRUE(prompter.trapTexts.empty());
    ::close(fd);
}

TEST_F(SerialTest, EveryByteValueArrivesUnchanged)
{
    // No CR/LF translation, nulls kept, 0xFF not doubled, also with parity on.
    mapPty();
    frmMAIN& w = *window;
    std::string bytes, tokens;
    for (int b = 0; b < 256; ++b) {
        // 0D would end a frame and empty strSequence. The other 255 values give three characters
        // each, so the full text is 765 long.
        if (b != 0x0D) {
            bytes += static_cast<char>(b);
            tokens += "-" + serial::hexToken(static_cast<std::uint8_t>(b));
        }
    }
    for (const char* parity : {"None", "Even", "Mark"}) {
        SCOPED_TRACE(parity);
        select(w.cmbSERIALPARITY, parity);
        click();
        ASSERT_TRUE(w.MSComm1->portOpen());
        // Waits for at least the expected length, so surplus bytes end the wait too and are then
        // caught by the exact comparison.
        EXPECT_TRUE(feed(bytes, [&] { return w.strSequence.size() >= tokens.size(); }));
        EXPECT_EQ(w.strSequence, tokens);
        spin(20);
        EXPECT_EQ(w.strSequence, tokens) << "nothing more arrives";
        // Stop keeps a partial frame, so without this reset the next parity's tokens would be
        // appended to these.
        w.Command1_Click();
        click();
    }
}

TEST_F(SerialTest, FailedOpenIgnoredReportsOpenThenStopSkipsTheClose)
{
    ports.map(1, "/nonexistent/tarvosk/ttyX");
    build();
    frmMAIN& w = *window;
    Controls atBox{};
    std::string settingsAtBox;
    // The snapshot has to be taken in the hook: by the time click returns, the handler has gone on
    // past the failed open and changed the caption and the history.
    prompter.onTrap = [&](const QString&) {
        atBox = controlsOf(w);
        settingsAtBox = w.MSComm1->settings();
    };
    // Differs from the 19200 selected at start, so the settings seen at the box show that they
    // were applied before the open was tried.
    select(w.cmbSERIALSPEED, "9600");
    click();

    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    const QStringList parts = prompter.trapTexts[0].split("\r\n");
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "Error 8002");
    EXPECT_TRUE(parts[1].contains("/nonexistent/tarvosk/ttyX")) << parts[1].toStdString();
    EXPECT_EQ(parts[2], "Location: Tarvosk.frmMAIN.cmdSERIALOPEN_Click");
    // The expected number is looked up by the statement's text, so it follows the handler's source
    // when lines move.
    EXPECT_EQ(parts[3], QString("Line %1").arg(serialStatement("MSComm1->setPortOpen(true)")));
    EXPECT_EQ(prompter.trapTitles[0], "Vemtrask");
    // At the box: changed up to the open, not after it.
    EXPECT_FALSE(atBox.test || atBox.port || atBox.speed || atBox.parity || atBox.data || atBox.header);
    EXPECT_EQ(atBox.caption, "Open");
    EXPECT_EQ(atBox.lines, 0);
    EXPECT_EQ(settingsAtBox, "9600,N,8,1");

    // Ignore went on: the line reports the port open, although it is not.
    EXPECT_FALSE(w.MSComm1->portOpen());
    EXPECT_EQ(historyLines(w), QStringList{"COMM 1 open using 9600,N,8,1."});
    expectOpenControls(w);

    click();
    EXPECT_EQ(prompter.trapTexts.size(), 1u) << "Stop on a closed port is no error";
    EXPECT_EQ(historyLines(w), QStringList({"COMM 1 close.", "COMM 1 open using 9600,N,8,1."}));
    expectClosedControls(w);
}

TEST_F(SerialTest, RetryOpensOnceTheDeviceAppears)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = dir.filePath("scoreboard").toStdString();
    ports.map(1, link);
    build();
    frmMAIN& w = *window;
    // The open line is written even with History off, but the frame line checked further down
    // needs it on.
    w.chkSHOW->click();
    prompter.answers = {TrapAnswer::Retry};
    // Runs before Retry is returned, so the second attempt finds the link. A second box would make
    // create_symlink throw, because the link would already exist.
    prompter.onTrap = [&](const QString&) { std::filesystem::create_symlink(pty.slavePath(), link); };
    click();

    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 8002\r\n"));
    EXPECT_TRUE(w.MSComm1->portOpen());
    EXPECT_EQ(historyLines(w), QStringList{"COMM 1 open using 19200,N,8,1."});
    expectOpenControls(w);
    // One complete frame shows that the port opened by Retry also delivers its input to the
    // window.
    EXPECT_TRUE(feed("\x55\x0D", [&] { return w.List1->count() == 2; }));
    EXPECT_EQ(w.List1->item(0)->text(), "[-55-0D]");
    click();
    EXPECT_FALSE(w.MSComm1->portOpen());
    EXPECT_EQ(prompter.trapTexts.size(), 1u);
}

TEST_F(SerialTest, AbortOnAFailedOpenEndsTheProgram)
{
    // The block runs in a child process. If click returned, _Exit(0) would end the child with code
    // 0 and the expected code 1 would not be met.
    EXPECT_EXIT(
        {
            ports.map(1, "/nonexistent/tarvosk/ttyX");
            build();
            prompter.answers = {TrapAnswer::Abort};
            click();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(SerialTest, VanishingDeviceNeitherCrashesNorSpinsAndStopStillWorks)
{
    mapPty();
    frmMAIN& w = *window;
    click();
    ASSERT_TRUE(w.MSComm1->portOpen());
    // Leaves a partial frame behind, which the last check needs in order to show that neither the
    // hang-up nor Stop empties it.
    ASSERT_TRUE(feed("\x01\x02", [&] { return w.strSequence == "-01-02"; }));

    pty.closeMaster();
    // No click is involved: the port has to close itself once the master side is gone.
    EXPECT_TRUE(waitUntil([&] { return !w.MSComm1->portOpen(); }));

    // An idle event loop sleeps; a notifier that keeps firing on the dead device would wake it constantly.
    int wakeUps = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    const auto counter = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    QEventLoop idle;
    // Ends the idle loop after 300 ms. The limit of 100 leaves room for ordinary wake-ups, while a
    // notifier firing without pause would go far beyond it.
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
    // The counter refers to a local variable, so it is disconnected before that goes out of scope
    // and before later events add to the count.
    QObject::disconnect(counter);
    EXPECT_LT(wakeUps, 100);

    EXPECT_TRUE(prompter.trapTexts.empty());
    // The button still stands at Stop although the port is already closed, so this click must
    // write the close line and enable the controls without a trap.
    click();
    EXPECT_TRUE(prompter.trapTexts.empty()) << prompter.trapTexts.front().toStdString();
    EXPECT_EQ(w.List1->item(0)->text(), "COMM 1 close.");
    expectClosedControls(w);
    EXPECT_EQ(w.strSequence, "-01-02") << "the partial frame is kept";
}
