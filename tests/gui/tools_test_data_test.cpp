// The Test Data button against a real listener: wall-clock minute and second, the 24 .. 00 .. 24
// countdown, nothing while the link is down, and the clock display and dispatch state left alone.
#include <QTime>

#include "support/loopback_server.h"
#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

class TestDataTest : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(peer.listening());
        window->setClock([this] { return now; });
        window->strFTCommand = "CG 1-20 UPDATE 1 \"<data clock='{@TIMER}' shot='{@TIMER24}'/>\"";
    }
    static QByteArray line(const char* clock, const char* shot)
    {
        return QByteArray("CG 1-20 UPDATE 1 \"<data clock=\\\"") + clock + "\\\" shot=\\\"" + shot + "\\\"/>\"\r\n";
    }

    LoopbackServer peer;
    QTime now{14, 7, 45};
};

} // namespace

TEST_F(TestDataTest, CountsDownFrom24To00AndStartsAgainAt24)
{
    ASSERT_TRUE(peer.connect(*window));
    for (int click = 1; click <= 26; ++click) {
        if (click == 26) {
            now = QTime(9, 0, 5); // the clock seam is read on every click
        }
        window->cmdSENDMANUALY_Click();
    }
    ASSERT_TRUE(peer.waitForLines(26));
    const QList<QByteArray> lines = peer.lines();
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[0], line("07:45", "24"));
    EXPECT_EQ(lines[1], line("07:45", "23"));
    EXPECT_EQ(lines[14], line("07:45", "10"));
    EXPECT_EQ(lines[15], line("07:45", "09"));
    EXPECT_EQ(lines[24], line("07:45", "00")) << "the 25th click";
    EXPECT_EQ(lines[25], line("00:05", "24")) << "the 26th click";
    EXPECT_EQ(window->strTest24, "24");
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(TestDataTest, ClicksWhileTheLinkIsDownSendNothingAndDoNotCount)
{
    frmMAIN& w = *window;
    for (int i = 0; i < 3; ++i)
        w.cmdSENDMANUALY_Click(); // never connected: state 0
    EXPECT_EQ(w.strTest24, "");

    ASSERT_TRUE(peer.connect(w));
    w.cmdSENDMANUALY_Click();
    ASSERT_TRUE(peer.waitForLines(1));

    w.wsGASPAR->Close();
    ASSERT_NE(w.wsGASPAR->State(), 7);
    for (int i = 0; i < 3; ++i)
        w.cmdSENDMANUALY_Click();
    EXPECT_EQ(w.strTest24, "24") << "the countdown stands while the link is down";

    ASSERT_TRUE(peer.connect(w)); // a new connection continues where the countdown stood
    w.cmdSENDMANUALY_Click();
    ASSERT_TRUE(peer.waitForLines(2));
    EXPECT_EQ(peer.lines(), (QList<QByteArray>{line("07:45", "24"), line("07:45", "23")}));
    EXPECT_TRUE(prompter.trapTexts.empty()) << "a click on a down link is not an error";
}

TEST_F(TestDataTest, TheClockDisplayAndTheDispatchStateStayAsTheyWere)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(peer.connect(w));
    w.strFTCommand = "{@TIMER}|{@TIMER24}";
    // The simulators put their values on the labels and on the server first.
    w.cmdTEST_Click();
    w.tmrTEST24_Timer();
    w.tmrTEST_Timer();
    w.tmrTEST24_Timer();
    ASSERT_TRUE(peer.waitForLines(2));
    const std::string clock = w.strClock, clock24 = w.strClock24;
    const std::string sent = w.strClockSent, sent24 = w.strClock24Sent;
    const int16_t same = w.iSameCount;
    ASSERT_EQ(same, 1);

    w.cmdSENDMANUALY_Click();
    w.cmdSENDMANUALY_Click();
    ASSERT_TRUE(peer.waitForLines(4));
    EXPECT_EQ(peer.lines().mid(2), (QList<QByteArray>{"07:45|24\r\n", "07:45|23\r\n"}));
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    EXPECT_EQ(w.lblTIME24->text(), "24");
    EXPECT_EQ(w.strClock, clock);
    EXPECT_EQ(w.strClock24, clock24);
    EXPECT_EQ(w.strClockSent, sent);
    EXPECT_EQ(w.strClock24Sent, sent24);
    EXPECT_EQ(w.iSameCount, same);
    EXPECT_EQ(w.List1->count(), 0) << "nothing goes to the history list";

    // The next tick is compared with what the dispatch sent, not with what Test Data sent.
    w.tmrTEST24_Timer();
    w.cmdTEST_Click();
    spin(50);
    EXPECT_EQ(peer.lines().size(), 4);
}
