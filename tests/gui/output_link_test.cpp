// The server link through the Connect button against a real listener on 127.0.0.1: the toggle, the
// status colours driven by tmrWS, and what a lost or refused connection looks like.
#include <QImage>
#include <QPixmap>

#include "output_support.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

const QColor kGreen(0, 255, 0), kRed(255, 0, 0), kLightRed(255, 128, 128);

// The idle state: after start-up and after every disconnect.
void expectIdle(const frmMAIN& w)
{
    expectToggle(w, false);
    EXPECT_EQ(w.cmdGASPARCONNECT->palette().color(QPalette::Button), kLightRed);
}

void expectRequested(const frmMAIN& w)
{
    expectToggle(w, true);
}

} // namespace

TEST_F(OutputTest, ConnectTurnsGreenAtOnceAndStaysGreenWhileConnected)
{
    frmMAIN& w = *window;
    choose(writeFile("clock.txt", "CG 1-20 UPDATE 1 \"{@TIMER}/{@TIMER24}\"\r\nignored\r\n"));
    clickConnect(server.port());
    // Before the server has answered.
    EXPECT_EQ(colour(), kGreen);
    expectRequested(w);
    EXPECT_EQ(w.tmrWS->interval(), 2000);
    EXPECT_EQ(w.strFTCommand, "CG 1-20 UPDATE 1 \"{@TIMER}/{@TIMER24}\"");

    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    for (int tick = 0; tick < 3; ++tick) {
        w.tmrWS_Timer();
        EXPECT_EQ(colour(), kGreen);
        EXPECT_EQ(w.tmrWS->interval(), 2000);
        EXPECT_EQ(w.iBlink, 0);
    }

    // The link carries the dispatch.
    w.strClock = "09:59";
    w.strClock24 = "24";
    w.CASPAR_UPDATE();
    EXPECT_TRUE(server.receivedBecomes("CG 1-20 UPDATE 1 \"09:59/24\"\r\n"));
    EXPECT_TRUE(prompter.trapTexts.empty());
    EXPECT_TRUE(prompter.toldTexts.empty());
}

TEST_F(OutputTest, TheServerClosingStartsTheBlinkingAtTheNextTick)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(connectWith("{@TIMER}"));
    w.tmrWS_Timer();
    ASSERT_EQ(colour(), kGreen);

    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() != 7; }));
    EXPECT_EQ(w.wsGASPAR->State(), 8) << "the peer closed the connection";

    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kRed);
    EXPECT_EQ(w.tmrWS->interval(), 500);
    EXPECT_EQ(w.iBlink, 1);
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), frmMAIN::buttonFace());
    EXPECT_EQ(w.iBlink, 0);
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kRed);
    expectRequested(w);

    // No reconnect of its own: the server sees no new connection, the button keeps blinking.
    spin(100);
    EXPECT_FALSE(server.hasPendingConnection());
    EXPECT_NE(w.wsGASPAR->State(), 7);
    EXPECT_TRUE(prompter.trapTexts.empty()) << "a lost link is not an error";
}

TEST_F(OutputTest, NothingListeningBlinksFromTheFirstTickAndSendsNothing)
{
    frmMAIN& w = *window;
    choose(writeFile("clock.txt", "{@TIMER}|{@TIMER24}\r\n"));
    clickConnect(deadPort());
    EXPECT_EQ(colour(), kGreen);
    expectRequested(w);
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 9; })) << "a refused connection is an error state";

    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kRed);
    EXPECT_EQ(w.tmrWS->interval(), 500);
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), frmMAIN::buttonFace());

    // The clock goes on reaching the labels; nothing is sent, so nothing fails.
    w.strClock = "09:58";
    w.strClock24 = "4.7";
    w.CASPAR_UPDATE();
    EXPECT_EQ(w.lblTIME->text(), "09:58");
    EXPECT_EQ(w.lblTIME24->text(), "4.7");
    EXPECT_EQ(w.strClockSent, "");
    w.cmdSENDMANUALY_Click();
    EXPECT_EQ(w.strTest24, "");
    EXPECT_TRUE(prompter.trapTexts.empty());

    // The timer itself drives the blinking at 500 ms once the first tick has set that interval.
    const QColor before = colour();
    EXPECT_TRUE(waitUntil([&] { return colour() != before; }, 2000));
}

TEST_F(OutputTest, AConnectionCompletingDuringTheBlinkingTurnsGreen)
{
    frmMAIN& w = *window;
    choose(writeFile("clock.txt", "x\r\n"));
    clickConnect(server.port());
    // A tick before the event loop has finished the connection finds it still being made.
    ASSERT_NE(w.wsGASPAR->State(), 7);
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kRed);
    EXPECT_EQ(w.tmrWS->interval(), 500);

    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kGreen);
    EXPECT_EQ(w.tmrWS->interval(), 2000);
    EXPECT_EQ(w.iBlink, 1) << "green leaves the blink phase as it was";

    // So the next loss starts with the button face, not red.
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() != 7; }));
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), frmMAIN::buttonFace());
    EXPECT_EQ(w.iBlink, 0);
}

TEST_F(OutputTest, DisconnectWhileBlinking)
{
    frmMAIN& w = *window;
    choose(writeFile("clock.txt", "x\r\n"));
    clickConnect(deadPort());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 9; }));
    w.tmrWS_Timer();
    ASSERT_EQ(colour(), kRed);

    w.cmdGASPARCONNECT_Click();
    expectIdle(w);
    EXPECT_EQ(w.wsGASPAR->State(), 0);
    EXPECT_EQ(w.tmrWS->interval(), 500) << "the interval stays as the last tick left it";
    EXPECT_EQ(w.iBlink, 1) << "disconnect does not reset the blink phase";
    spin(700);
    EXPECT_EQ(colour(), kLightRed) << "no ticks after a disconnect";

    // The next connect starts with that interval: its first tick comes after 500 ms.
    clickConnect(server.port());
    expectRequested(w);
    EXPECT_EQ(w.tmrWS->interval(), 500);
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(waitUntil([&] { return w.tmrWS->interval() == 2000; }, 2000)) << "a tick found the link up";
    EXPECT_EQ(colour(), kGreen);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(OutputTest, DisconnectClosesTheConnectionAndASecondConnectReadsTheEditedFile)
{
    frmMAIN& w = *window;
    const QString path = writeFile("clock.txt", "first {@TIMER}\r\n");
    choose(path);
    clickConnect(server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.strClock = "09:59";
    w.CASPAR_UPDATE();
    ASSERT_TRUE(server.receivedBecomes("first 09:59\r\n"));

    w.cmdGASPARCONNECT_Click();
    expectIdle(w);
    EXPECT_EQ(w.strFTCommand, "first {@TIMER}") << "the template stays after a disconnect";

    writeFile("clock.txt", "second {@TIMER}\r\n");
    EXPECT_EQ(w.strFTCommand, "first {@TIMER}") << "the file is read at connect only";
    clickConnect(server.port());
    EXPECT_EQ(w.strFTCommand, "second {@TIMER}");
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.strClock = "09:58";
    w.CASPAR_UPDATE();
    EXPECT_TRUE(server.receivedBecomes("first 09:59\r\nsecond 09:58\r\n"));
}

TEST_F(OutputTest, TheButtonColoursShowInTheRenderedWindow)
{
    // The style must paint the button with its palette colour, or the operator sees no link state.
    frmMAIN& w = *window;
    w.show();
    auto sample = [&](const char* file) {
        const QImage shot = w.grab().toImage();
        shot.save(QString("/tmp/tarvosk-connect-%1.png").arg(file));
        const QRect r = w.cmdGASPARCONNECT->geometry().translated(w.Frame2->pos());
        // Inside the border, left of the caption.
        return shot.pixelColor(r.left() + 6, r.center().y());
    };
    auto near = [](const QColor& got, const QColor& want) {
        return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
               std::abs(got.blue() - want.blue()) < 40;
    };
    const QColor idle = sample("light-red");
    EXPECT_TRUE(near(idle, kLightRed)) << idle.name().toStdString();

    choose(writeFile("clock.txt", "x\r\n"));
    clickConnect(deadPort());
    const QColor green = sample("green");
    EXPECT_TRUE(near(green, kGreen)) << green.name().toStdString();
    w.tmrWS_Timer();
    const QColor red = sample("red");
    EXPECT_TRUE(near(red, kRed)) << red.name().toStdString();
    w.tmrWS_Timer();
    const QColor face = sample("face");
    EXPECT_TRUE(near(face, frmMAIN::buttonFace())) << face.name().toStdString();
}

TEST_F(OutputTest, APortThatIsNoNumberIsAnErrorOfTheConnectHandler)
{
    frmMAIN& w = *window;
    choose(writeFile("clock.txt", "x\r\n"));
    clickConnect("52x0");
    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 380\r\n")) << prompter.trapTexts[0].toStdString();
    EXPECT_TRUE(prompter.trapTexts[0].contains("Location: Tarvosk.frmMAIN.cmdGASPARCONNECT_Click"));
    // Ignore goes on: the link is requested but never made, and the indicator says so.
    expectRequested(w);
    EXPECT_EQ(w.wsGASPAR->State(), 0);
    w.tmrWS_Timer();
    EXPECT_EQ(colour(), kRed);
}
