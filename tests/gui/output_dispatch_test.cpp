// CASPAR_UPDATE against a real listener: the unchanged test, the resend counter, the labels, the link
// test and what a failed send leaves behind.
#include "output_support.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

class DispatchTest : public OutputTest {
  protected:
    // The labels before a call, so that a call that leaves them alone shows.
    void markLabels()
    {
        window->lblTIME->setText("mark");
        window->lblTIME24->setText("mark");
    }
    bool labelsMarked() const { return window->lblTIME->text() == "mark" && window->lblTIME24->text() == "mark"; }
    void setResend(bool on)
    {
        if (window->chkRESEND->isChecked() != on) {
            window->chkRESEND->click(); // the box toggles, then its handler sets the flag
        }
        ASSERT_EQ(window->bResend, on);
    }
    void update(const char* clock, const char* clock24)
    {
        window->strClock = clock;
        window->strClock24 = clock24;
        window->CASPAR_UPDATE();
    }
};

} // namespace

TEST_F(DispatchTest, ResendOnSendsTheSameTextsAgainOnTheEleventhCall)
{
    frmMAIN& w = *window;
    setResend(true);
    ASSERT_TRUE(connectWith("{@TIMER}|{@TIMER24}"));

    // From start-up, the empty texts equal the empty sent texts: ten calls do nothing, the 11th sends.
    markLabels();
    for (int call = 1; call <= 10; ++call) {
        w.CASPAR_UPDATE();
        EXPECT_EQ(w.iSameCount, call);
    }
    EXPECT_TRUE(labelsMarked());
    EXPECT_TRUE(server.receivedBecomes(""));
    w.CASPAR_UPDATE();
    EXPECT_EQ(w.lblTIME->text(), "");
    EXPECT_EQ(w.iSameCount, 0);
    EXPECT_TRUE(server.receivedBecomes("|\r\n"));

    update("09:59", "24"); // changed: sent at once
    EXPECT_TRUE(server.receivedBecomes("|\r\n09:59|24\r\n"));
    markLabels();
    for (int call = 1; call <= 10; ++call) {
        w.CASPAR_UPDATE();
    }
    EXPECT_TRUE(labelsMarked());
    EXPECT_TRUE(server.receivedBecomes("|\r\n09:59|24\r\n"));
    w.CASPAR_UPDATE();
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    EXPECT_EQ(w.lblTIME24->text(), "24");
    EXPECT_TRUE(server.receivedBecomes("|\r\n09:59|24\r\n09:59|24\r\n"));
    EXPECT_EQ(w.iSameCount, 0);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(DispatchTest, ResendOffSendsOnlyChangesAndOneLineCarriesBothTexts)
{
    frmMAIN& w = *window;
    setResend(false);
    ASSERT_TRUE(connectWith("T={@TIMER} S={@TIMER24}"));
    update("09:59", "24");
    markLabels();
    for (int call = 0; call < 30; ++call) {
        w.CASPAR_UPDATE();
    }
    EXPECT_TRUE(labelsMarked()) << "repeats change nothing, not even the labels";
    EXPECT_EQ(w.iSameCount, 0);

    update("09:59", "23"); // only the shot clock
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    EXPECT_EQ(w.lblTIME24->text(), "23");
    update("09:59", ""); // the shot clock switched off
    update("09:58", "");
    EXPECT_TRUE(server.receivedBecomes("T=09:59 S=24\r\nT=09:59 S=23\r\nT=09:59 S=\r\nT=09:58 S=\r\n"));
    EXPECT_EQ(w.strClockSent, "09:58");
    EXPECT_EQ(w.strClock24Sent, "");
}

TEST_F(DispatchTest, WhileTheLinkIsDownOnlyTheLabelsFollow)
{
    frmMAIN& w = *window;
    setResend(true);
    choose(writeFile("clock.txt", "{@TIMER}|{@TIMER24}\r\n"));
    clickConnect(deadPort());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 9; }));

    update("09:59", "24");
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    EXPECT_EQ(w.strClockSent, "");
    EXPECT_EQ(w.iSameCount, 1) << "nothing resets the counter";
    // The texts go back to the last sent ones (both empty): within ten calls the labels keep the rest.
    update("", "");
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    for (int call = 3; call <= 10; ++call) {
        w.CASPAR_UPDATE();
    }
    EXPECT_EQ(w.lblTIME->text(), "09:59");
    w.CASPAR_UPDATE(); // the 11th: past the unchanged test, with nothing sent
    EXPECT_EQ(w.lblTIME->text(), "");
    EXPECT_EQ(w.iSameCount, 11);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(DispatchTest, TheLinkComingBackSendsTextsThatDifferFromTheLastSent)
{
    frmMAIN& w = *window;
    setResend(false);
    ASSERT_TRUE(connectWith("{@TIMER}|{@TIMER24}"));
    update("09:59", "24");
    ASSERT_TRUE(server.receivedBecomes("09:59|24\r\n"));

    w.cmdGASPARCONNECT_Click(); // link down
    update("09:58", "23");
    EXPECT_EQ(w.lblTIME->text(), "09:58");
    EXPECT_EQ(w.strClockSent, "09:59");

    w.cmdGASPARCONNECT_Click();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.CASPAR_UPDATE(); // unchanged since the last call, but not since the last send
    EXPECT_TRUE(server.receivedBecomes("09:59|24\r\n09:58|23\r\n"));
}

TEST_F(DispatchTest, TheLinkComingBackWithTheLastSentTexts)
{
    frmMAIN& w = *window;
    setResend(false);
    ASSERT_TRUE(connectWith("{@TIMER}|{@TIMER24}"));
    update("09:59", "24");
    w.cmdGASPARCONNECT_Click();
    w.cmdGASPARCONNECT_Click();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    for (int call = 0; call < 20; ++call) {
        w.CASPAR_UPDATE();
    }
    EXPECT_TRUE(server.receivedBecomes("09:59|24\r\n")) << "Resend off: nothing until a text changes";

    // Resend on: the counter grew while the link was down, so the first call with the link up sends.
    setResend(true);
    w.cmdGASPARCONNECT_Click();
    for (int call = 0; call < 15; ++call) {
        w.CASPAR_UPDATE();
    }
    EXPECT_EQ(w.iSameCount, 15);
    w.cmdGASPARCONNECT_Click();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.CASPAR_UPDATE();
    EXPECT_TRUE(server.receivedBecomes("09:59|24\r\n09:59|24\r\n"));
    EXPECT_EQ(w.iSameCount, 0);
}

TEST_F(DispatchTest, StateOneCountsAsUpAndAFailedSendStillCountsAsSent)
{
    frmMAIN& w = *window;
    w.strFTCommand = "{@TIMER}";
    w.wsGASPAR->Bind("127.0.0.1"); // bound, not connected: the socket refuses the line
    ASSERT_EQ(w.wsGASPAR->State(), 1);
    w.iSameCount = 5;

    prompter.answers = {TrapAnswer::Retry, TrapAnswer::Ignore};
    update("09:59", "24");
    ASSERT_EQ(prompter.trapTexts.size(), 2u) << "the send was tried, and tried again on Retry";
    const QStringList lines = prompter.trapTexts[0].split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Error 40006");
    EXPECT_EQ(lines[2], "Location: Tarvosk.frmMAIN.CASPAR_UPDATE");
    // Ignore goes on with the sent texts and the counter.
    EXPECT_EQ(w.strClockSent, "09:59");
    EXPECT_EQ(w.strClock24Sent, "24");
    EXPECT_EQ(w.iSameCount, 0);
    EXPECT_EQ(w.lblTIME->text(), "09:59");

    // The caller goes on after the call: a simulator tick ends normally.
    prompter.trapTexts.clear();
    w.iTest24Sec = 23;
    w.iTest24Tenth = 2;
    w.tmrTEST24_Timer(); // "23": a change, so a send is tried

    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_TRUE(prompter.trapTexts[0].contains("Location: Tarvosk.frmMAIN.CASPAR_UPDATE"));
}

TEST_F(DispatchTest, TheCounterStopsAt32767)
{
    frmMAIN& w = *window;
    setResend(true);
    w.iSameCount = 32766;
    w.CASPAR_UPDATE();
    EXPECT_EQ(w.iSameCount, 32767);
    w.CASPAR_UPDATE();
    w.CASPAR_UPDATE();
    EXPECT_EQ(w.iSameCount, 32767);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(DispatchTest, AnEmptyTemplateSendsCrLfAlone)
{
    setResend(false);
    ASSERT_TRUE(connectWith(""));
    EXPECT_EQ(window->strFTCommand, "");
    update("09:59", "24");
    update("09:58", "24");
    EXPECT_TRUE(server.receivedBecomes("\r\n\r\n"));
}

TEST_F(DispatchTest, ATemplateWithoutPlaceholdersGoesOutEachTime)
{
    setResend(false);
    ASSERT_TRUE(connectWith("CG 1-20 NEXT 1"));
    update("09:59", "24");
    update("09:59", "24");
    update("09:58", "24");
    EXPECT_TRUE(server.receivedBecomes("CG 1-20 NEXT 1\r\nCG 1-20 NEXT 1\r\n"));
}
