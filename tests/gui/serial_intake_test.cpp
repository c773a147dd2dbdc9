// Bytes written to a real pty, through the open port into frames: assembly across reads, several frames in
// one read, tokens, Reset, History off, a partial frame across Stop and Open, and errors inside a read.
#include "serial_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

class IntakeTest : public SerialTest {
  protected:
    void SetUp() override
    {
        mapPty();
        window->chkSHOW->click();
        click();
        ASSERT_TRUE(window->MSComm1->portOpen());
        window->List1->clear();
    }
    QStringList lines() const { return historyLines(*window); }
};

} // namespace

TEST_F(IntakeTest, AFrameOverSeveralWrites)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed("\xC1", [&] { return w.strSequence == "-C1"; }));
    ASSERT_TRUE(feed(std::string("\x03\x00", 2), [&] { return w.strSequence == "-C1-03-00"; }));
    EXPECT_EQ(w.List1->count(), 0);
    ASSERT_TRUE(feed("\x0D", [&] { return w.List1->count() == 1; }));
    EXPECT_EQ(lines(), QStringList{"[-C1-03-00-0D]"});
    EXPECT_EQ(w.strSequence, "");
}

TEST_F(IntakeTest, TwoFramesAndAPartialThirdInOneWrite)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed("\x01\x0D\x02\x03\x0D\x04\x05", [&] { return w.strSequence == "-04-05"; }));
    EXPECT_EQ(lines(), QStringList({"[-02-03-0D]", "[-01-0D]"}));
    ASSERT_TRUE(feed("\x0D", [&] { return w.List1->count() == 3; }));
    EXPECT_EQ(w.List1->item(0)->text(), "[-04-05-0D]");
}

TEST_F(IntakeTest, ALoneFrameEndIsAOneByteFrame)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed("\x0D", [&] { return w.List1->count() == 1; }));
    EXPECT_EQ(lines(), QStringList{"[-0D]"});
    ASSERT_TRUE(feed("\x0D\x0D", [&] { return w.List1->count() == 3; }));
    EXPECT_EQ(w.strSequence, "");
}

TEST_F(IntakeTest, LowBytesKeepTheirLeadingZero)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed(std::string("\x00\x0A\xAB\x0F\x10", 5), [&] { return w.strSequence.size() == 15; }));
    EXPECT_EQ(w.strSequence, "-00-0A-AB-0F-10");
}

TEST_F(IntakeTest, ResetMidFrameCutsTheNextFrameAtItsFront)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed("\x01\x02", [&] { return w.strSequence == "-01-02"; }));
    w.Command1->click();
    EXPECT_EQ(w.strSequence, "");
    ASSERT_TRUE(feed("\x03\x0D", [&] { return w.List1->count() == 1; }));
    EXPECT_EQ(lines(), QStringList{"[-03-0D]"});
}

TEST_F(IntakeTest, HistoryOffStillHandlesTheFrame)
{
    frmMAIN& w = *window;
    w.chkSHOW->click();
    ASSERT_FALSE(w.bShowHistory);
    // A shot-clock frame of the start-up layout: the text shows that the frame was handled.
    const std::string shot("\x01\x02\x03\xC1\x45\x00\x00\x14\x00\x00\x0D", 11);
    ASSERT_TRUE(feed(shot, [&] { return w.strClock24 == "14"; }));
    EXPECT_EQ(w.strSequence, "");
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_EQ(w.lblTIME24->text(), "14");
}

TEST_F(IntakeTest, APartialFrameSurvivesStopAndOpen)
{
    frmMAIN& w = *window;
    ASSERT_TRUE(feed("\x01\x02", [&] { return w.strSequence == "-01-02"; }));
    click();
    ASSERT_FALSE(w.MSComm1->portOpen());
    EXPECT_EQ(w.strSequence, "-01-02");
    click();
    ASSERT_TRUE(w.MSComm1->portOpen());
    ASSERT_TRUE(feed("\x0D", [&] { return w.List1->count() == 3; }));
    EXPECT_EQ(lines(), QStringList({"[-01-02-0D]", "COMM 1 open using 19200,N,8,1.", "COMM 1 close."}));
}

TEST_F(IntakeTest, AnErrorInAFrameLeavesTheRestOfTheReadHandled)
{
    // An unclosed "[" fails every frame's match; with Ignore each frame still ends, and bytes written while
    // the box is up are handled once it closes.
    frmMAIN& w = *window;
    w.txtPATTERN_CLOCK->setText("-[C1");
    bool wroteMore = false;
    prompter.onTrap = [&](const QString&) {
        if (!wroteMore) {
            wroteMore = true;
            pty.write("\x07\x0D");
        }
    };
    ASSERT_TRUE(feed("\x01\x0D\x02\x0D\x03", [&] { return w.List1->count() == 3 && w.strSequence == ""; }));
    EXPECT_EQ(lines(), QStringList({"[-03-07-0D]", "[-02-0D]", "[-01-0D]"}));
    ASSERT_EQ(prompter.trapTexts.size(), 3u);
    for (const QString& text : prompter.trapTexts) {
        EXPECT_TRUE(
            text.startsWith("Error 93\r\nInvalid pattern string\r\nLocation: Tarvosk.frmMAIN.MSComm1_OnComm\r\n"))
            << text.toStdString();
    }
}
