// The clock simulators: start and stop, the texts of every tick against the tables, the labels and the
// server fed through the dispatch, and one short real-time run through the timers.
#include <QTest>

#include "support/clock_tables.h"
#include "support/loopback_server.h"
#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// Plain std::string lets label texts be collected and compared with the tables as vectors.
std::string label(const QLabel* l)
{
    return l->text().toStdString();
}

} // namespace

TEST_F(WindowTest, StartArmsBothTimersAndTouchesNoTextOrLabel)
{
    frmMAIN& w = *window;
    // A leftover text shows that starting does not clear it; the labels keep their dashes because
    // nothing is dispatched before the first tick.
    w.strClock = "05:00";
    w.cmdTEST->click();
    EXPECT_EQ(tagOf(w.cmdTEST), "stop");
    EXPECT_EQ(w.cmdTEST->text(), "Stop");
    EXPECT_FALSE(w.cmdSERIALOPEN->isEnabled());
    EXPECT_TRUE(w.tmrTEST->isActive());
    EXPECT_TRUE(w.tmrTEST24->isActive());
    EXPECT_EQ(w.tmrTEST->interval(), 999);
    EXPECT_EQ(w.tmrTEST24->interval(), 100);
    // Values before the first tick, which then yields "09:59" for the game clock and "24" for the
    // shot clock.
    EXPECT_EQ((std::vector<int>{w.iTestMin, w.iTestSec, w.iTest24Sec, w.iTest24Tenth}),
              (std::vector<int>{10, 1, 24, 10}));
    EXPECT_EQ(w.strClock, "05:00");
    EXPECT_EQ(w.strClock24, "");
    EXPECT_EQ(label(w.lblTIME), "--:--.--");
    EXPECT_EQ(label(w.lblTIME24), "--.--");
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(WindowTest, GameClockTicksFollowTheTableForTwoCycles)
{
    frmMAIN& w = *window;
    w.cmdTEST_Click();
    std::vector<std::string> texts, shown;
    // 1065 direct calls: two full cycles of 532 and the first tick of the third, which must be
    // "09:59" again. The test itself never runs the event loop, so the armed timers are not what
    // drives these ticks.
    for (int tick = 0; tick < 2 * 532 + 1; ++tick) {
        w.tmrTEST_Timer();
        texts.push_back(w.strClock);
        shown.push_back(label(w.lblTIME));
    }
    std::vector<std::string> want = gameClockCycle();
    ASSERT_EQ(want.size(), 532u);
    // The copy is needed because inserting a vector's own range into itself is undefined once the
    // insert reallocates.
    const auto cycle = want;
    want.insert(want.end(), cycle.begin(), cycle.end());
    want.push_back("09:59");
    EXPECT_EQ(texts, want);
    EXPECT_EQ(shown, want) << "each tick reaches the label through the dispatch";
    EXPECT_EQ(w.strClock24, "") << "a game-clock tick leaves the shot clock alone";
}

TEST_F(WindowTest, ShotClockTicksFollowTheTableFirstCycle217ThenCyclesOf216)
{
    frmMAIN& w = *window;
    w.cmdTEST_Click();
    std::vector<std::string> texts, shown;
    // 650 calls: the longer first cycle, two later ones and the tick that starts a fourth.
    for (int tick = 0; tick < 217 + 2 * 216 + 1; ++tick) {
        w.tmrTEST24_Timer();
        texts.push_back(w.strClock24);
        shown.push_back(label(w.lblTIME24));
    }
    // After a start "24" stands for nine ticks, in later cycles for eight, hence 217 texts against
    // 216.
    std::vector<std::string> want = shotClockCycle(9);
    ASSERT_EQ(want.size(), 217u);
    for (int c = 0; c < 2; ++c) {
        const auto later = shotClockCycle(8);
        ASSERT_EQ(later.size(), 216u);
        want.insert(want.end(), later.begin(), later.end());
    }
    want.push_back("24");
    EXPECT_EQ(texts, want);
    // Unchanged texts pass the dispatch only on every 11th call, but the label shows each change.
    EXPECT_EQ(shown, want);
}

TEST_F(WindowTest, StopBlanksTheLabelsKeepsTheStateAndRestartBeginsAgain)
{
    frmMAIN& w = *window;
    w.cmdTEST_Click();
    // Counting every second from "09:59" would give "08:45" at the 75th tick; the simulated clock
    // has skipped one value by then and shows "08:44".
    for (int i = 0; i < 75; ++i)
        w.tmrTEST_Timer();
    for (int i = 0; i < 200; ++i)
        w.tmrTEST24_Timer();
    // Copies taken before the stop, so the later checks compare against the state at that moment.
    const std::string clock = w.strClock, clock24 = w.strClock24;
    ASSERT_EQ(clock, "08:44");
    ASSERT_EQ(clock24, "2.8");
    const std::vector<int> counters{w.iTestMin, w.iTestSec, w.iTest24Sec, w.iTest24Tenth};
    const std::string sent = w.strClockSent, sent24 = w.strClock24Sent;
    const int16_t same = w.iSameCount;

    // Stopping blanks only the labels. The texts, the counters and the record of what was last
    // sent must survive it, as the checks below show.
    w.cmdTEST->click();
    EXPECT_EQ(tagOf(w.cmdTEST), "");
    EXPECT_EQ(w.cmdTEST->text(), "Test");
    EXPECT_FALSE(w.tmrTEST->isActive());
    EXPECT_FALSE(w.tmrTEST24->isActive());
    EXPECT_TRUE(w.cmdSERIALOPEN->isEnabled());
    EXPECT_EQ(label(w.lblTIME), "--:--.--");
    EXPECT_EQ(label(w.lblTIME24), "--.--");
    EXPECT_EQ(w.strClock, clock);
    EXPECT_EQ(w.strClock24, clock24);
    EXPECT_EQ((std::vector<int>{w.iTestMin, w.iTestSec, w.iTest24Sec, w.iTest24Tenth}), counters);
    EXPECT_EQ(w.strClockSent, sent);
    EXPECT_EQ(w.strClock24Sent, sent24);
    EXPECT_EQ(w.iSameCount, same);

    // Starting sets the counters anew, so the next ticks give "24" and "09:59" instead of going on
    // from "2.8" and "08:44".
    w.cmdTEST->click();
    w.tmrTEST24_Timer();
    w.tmrTEST_Timer();
    EXPECT_EQ(w.strClock24, "24");
    EXPECT_EQ(w.strClock, "09:59");
    EXPECT_EQ(label(w.lblTIME), "09:59");
    EXPECT_EQ(label(w.lblTIME24), "24");
    w.cmdTEST->click();
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(WindowTest, TicksReachTheServerThroughTheDispatch)
{
    frmMAIN& w = *window;
    LoopbackServer peer;
    ASSERT_TRUE(peer.listening());
    ASSERT_TRUE(peer.connect(w));
    // Both values in one line show which pair was current when the dispatch sent it.
    w.strFTCommand = "{@TIMER}|{@TIMER24}";
    w.strClock = "05:00"; // left by an earlier run; the shot ticks of the first second carry it
    w.cmdTEST_Click();
    w.tmrTEST24_Timer();
    w.tmrTEST24_Timer(); // unchanged: not sent again
    w.tmrTEST_Timer();
    // These are ticks three to ten of the run. Seven repeat "24", too few for the resend on every
    // 11th unchanged call, so only the tenth tick produces a line.
    for (int i = 0; i < 8; ++i)
        w.tmrTEST24_Timer(); // the eighth changes to 23
    w.cmdTEST_Click();
    ASSERT_TRUE(peer.waitForLines(3));
    EXPECT_EQ(peer.lines(), (QList<QByteArray>{"05:00|24\r\n", "09:59|24\r\n", "09:59|23\r\n"}));
    EXPECT_EQ(peer.lines().size(), 3) << "stop sends nothing";
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(WindowTest, TheTimersTickInRealTime)
{
    frmMAIN& w = *window;
    w.show();
    QTest::mouseClick(w.cmdTEST, Qt::LeftButton);
    ASSERT_EQ(tagOf(w.cmdTEST), "stop");
    EXPECT_EQ(w.tmrTEST->interval(), 999);
    EXPECT_EQ(w.tmrTEST24->interval(), 100);
    // The awaited values are short-lived: "24" stands for nine ticks of 100 ms, and "09:59"
    // arrives after about a second and lasts about another. The polling must look within those
    // spans.
    EXPECT_TRUE(waitUntil([&] { return w.strClock24 == "24"; })) << "shot-clock ticks arrive";
    EXPECT_TRUE(waitUntil([&] { return w.strClock == "09:59"; })) << "a game-clock tick arrives";
    QTest::mouseClick(w.cmdTEST, Qt::LeftButton);
    EXPECT_FALSE(w.tmrTEST->isActive());
    EXPECT_FALSE(w.tmrTEST24->isActive());
    EXPECT_EQ(label(w.lblTIME24), "--.--");
}
