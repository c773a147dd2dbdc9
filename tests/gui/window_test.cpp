// The window as the operator first sees it, the panel toggle, the option boxes and the history cap.
#include <QFontInfo>
#include <QTest>

#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

void fillHistory(frmMAIN& w, int n)
{
    for (int i = 0; i < n; ++i) {
        w.List1->addItem(QString("old %1").arg(i));
    }
}

} // namespace

TEST_F(WindowTest, StartUpState)
{
    frmMAIN& w = *window;
    EXPECT_EQ(w.windowTitle(), "Ostrel Clock Basket");
    EXPECT_EQ(w.outerHeightTwips(), 3225);
    EXPECT_EQ(w.height(), (3225 - 405) / 15);
    EXPECT_EQ(w.width(), 5550 / 15);
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the operator cannot resize the window";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.cmdPATTER->text(), "6");

    EXPECT_EQ(items(w.cmbSERIALPORT), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(w.cmbSERIALPORT->currentIndex(), 0);
    EXPECT_EQ(items(w.cmbSERIALSPEED), QStringList({"300", "1200", "2400", "4800", "9600", "14400", "19200", "28800"}));
    EXPECT_EQ(w.cmbSERIALSPEED->currentText(), "19200");
    EXPECT_EQ(items(w.cmbSERIALPARITY), QStringList({"None", "Even", "Odd", "Mark", "Space"}));
    EXPECT_EQ(w.cmbSERIALPARITY->currentIndex(), 0);
    EXPECT_EQ(items(w.cmbSERIALDATA), QStringList({"7", "8"}));
    EXPECT_EQ(w.cmbSERIALDATA->currentText(), "8");
    for (const QComboBox* box : {w.cmbSERIALPORT, w.cmbSERIALSPEED, w.cmbSERIALPARITY, w.cmbSERIALDATA}) {
        EXPECT_FALSE(box->isEditable()) << box->objectName().toStdString();
    }

    EXPECT_EQ(w.lblTIME->text(), "--:--.--");
    EXPECT_EQ(w.lblTIME24->text(), "--.--");
    EXPECT_FALSE(w.cmdSENDMANUALY->isEnabled());
    EXPECT_FALSE(w.Label5->isEnabled());
    EXPECT_FALSE(w.txtPATTERN_24ON->isEnabled());
    EXPECT_EQ(w.cmdSERIALOPEN->text(), "Open");
    EXPECT_EQ(w.cmdGASPARCONNECT->text(), "Connect");
    EXPECT_EQ(tagOf(w.cmdGASPARCONNECT), "connect");
    EXPECT_EQ(w.cmdGASPARCONNECT->palette().color(QPalette::Button), QColor(255, 128, 128));
    EXPECT_EQ(tagOf(w.cmdTEST), "");
    EXPECT_EQ(w.lblFTFILE->text(), "");
    EXPECT_EQ(tagOf(w.lblFTFILE), "");
    EXPECT_EQ(w.txtIP->text(), "127.0.0.1");
    EXPECT_EQ(w.txtCASPARPORT->text(), "5250");
    EXPECT_EQ(w.List1->count(), 0);

    for (const QTimer* t : {w.tmrTEST, w.tmrTEST24, w.tmrWS}) {
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    }
    EXPECT_EQ(w.tmrTEST->interval(), 999);
    EXPECT_EQ(w.tmrTEST24->interval(), 100);
    EXPECT_EQ(w.tmrWS->interval(), 2000);
    EXPECT_FALSE(w.MSComm1->portOpen());
    EXPECT_EQ(w.wsGASPAR->State(), 0);

    for (const std::string* s : {&w.strClock, &w.strClock24, &w.strClockSent, &w.strClock24Sent, &w.strSequence,
                                 &w.strFTCommand, &w.strTest24}) {
        EXPECT_EQ(*s, "");
    }
    for (int16_t n : {w.iTestMin, w.iTestSec, w.iTest24Sec, w.iTest24Tenth, w.iSameCount, w.iBlink}) {
        EXPECT_EQ(n, 0);
    }
    EXPECT_FALSE(w.bIsClock || w.bIs24 || w.bIs24Off);
    // The flags match their boxes from the start.
    EXPECT_TRUE(w.bUsePattern);
    EXPECT_TRUE(w.bResend);
    EXPECT_FALSE(w.bShowHistory);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(WindowTest, ControlsSitWhereTheTwipsSay)
{
    struct Row {
        const char* name;
        int left, top, width, height; // twips
    };
    const Row rows[] = {
        {"Frame1", 0, 0, 5505, 975},
        {"Label1(0)", 150, 300, 3975, 225},
        {"cmbSERIALPORT", 150, 570, 705, 315},
        {"cmbSERIALSPEED", 900, 570, 1335, 315},
        {"cmbSERIALPARITY", 2280, 570, 1095, 315},
        {"cmbSERIALDATA", 3420, 570, 765, 315},
        {"cmdSERIALOPEN", 4290, 360, 705, 315},
        {"cmdPATTER", 5010, 360, 405, 315},
        {"Frame2", 0, 1020, 5505, 645},
        {"Label1(3)", 150, 300, 2475, 225},
        {"txtIP", 390, 270, 1305, 285},
        {"txtCASPARPORT", 2370, 270, 495, 285},
        {"cmdGASPARCONNECT", 3120, 210, 1095, 315},
        {"cmdSENDMANUALY", 4320, 210, 1095, 315},
        {"lblTIME", 420, 1770, 2145, 945},
        {"lblTIME24", 3000, 1770, 2055, 945},
        {"List1", 0, 2820, 5505, 1620},
        {"Label2", 90, 4620, 615, 255},
        {"txtPATTERN_CLOCK", 780, 4560, 4575, 315},
        {"Label3", 90, 5070, 615, 255},
        {"txtPATTERN_24", 780, 5010, 4575, 315},
        {"Label4", 90, 5520, 615, 255},
        {"txtPATTERN_24OFF", 780, 5460, 4575, 315},
        {"Label5", 90, 5970, 615, 255},
        {"txtPATTERN_24ON", 780, 5910, 4575, 315},
        {"Label6", 90, 6390, 615, 255},
        {"lblFTFILE", 780, 6360, 4155, 285},
        {"cmdOPEN", 4980, 6360, 405, 315},
        {"Command4", 60, 6750, 615, 315},
        {"Command1", 750, 6750, 615, 315},
        {"chkSHOW", 1470, 6780, 825, 225},
        {"chkPAT", 2430, 6780, 1155, 225},
        {"chkRESEND", 3720, 6780, 885, 225},
        {"cmdTEST", 4800, 6750, 615, 315},
    };
    for (const Row& r : rows) {
        auto* w = window->findChild<QWidget*>(r.name);
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_EQ(w->geometry(), QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15)) << r.name;
    }
    // Collapsed, the client area ends below the clock labels and above the history list.
    EXPECT_GE(window->height(), (1770 + 945) / 15);
    EXPECT_LE(window->height(), 2820 / 15);
}

TEST_F(WindowTest, CaptionsTooltipsAndFonts)
{
    frmMAIN& w = *window;
    EXPECT_EQ(w.Frame1->title(), "Port Settings");
    EXPECT_EQ(w.Frame2->title(), "CASPAR");
    EXPECT_EQ(w.Label1[0]->text(), " Port           Speed                    Parity                 Data");
    EXPECT_EQ(w.Label1[0]->text().size(), 68);
    EXPECT_EQ(w.Label1[3]->text().size(), 44);
    EXPECT_TRUE(w.Label1[3]->text().startsWith("IP") && w.Label1[3]->text().endsWith("Port"));
    EXPECT_EQ(w.txtPATTERN_CLOCK->text(), "-??-??-??-C1-03-??-??-??-??-??-??-??-0D");
    EXPECT_EQ(w.txtPATTERN_24->text(), "-??-??-??-C1-45-??-??-??-??-??-0D");
    EXPECT_EQ(w.txtPATTERN_24OFF->text(), "-??-??-??-C1-45-??-??-??-91-0D");
    EXPECT_EQ(w.txtPATTERN_24ON->text(), "");
    struct Tip {
        QWidget* control;
        const char* caption;
        const char* tip;
    };
    const Tip tips[] = {
        {w.Command1, "Reset", "Reset buffered data (sequence)"},
        {w.chkSHOW, "History", "Write data and steps in history list"},
        {w.chkPAT, "Use pattern", "Use pattern recognition"},
        {w.chkRESEND, "Resend", "Resend Caspar Update every 10 same clock values"},
    };
    for (const Tip& t : tips) {
        EXPECT_EQ(qobject_cast<QAbstractButton*>(t.control)->text(), t.caption);
        EXPECT_EQ(t.control->toolTip(), t.tip);
    }
    EXPECT_EQ(w.Command4->text(), "Log");
    EXPECT_EQ(w.Command4->toolTip(), "Write history list in logfile (" + frmMAIN::logFilePath() + ")");
    EXPECT_EQ(w.cmdTEST->text(), "Test");
    EXPECT_EQ(w.cmdOPEN->text(), "1");

    for (const QLabel* clock : {w.lblTIME, w.lblTIME24}) {
        EXPECT_EQ(clock->font().pointSize(), 36);
        EXPECT_TRUE(clock->alignment() & Qt::AlignHCenter);
        const QString family = QFontInfo(clock->font()).family();
        EXPECT_TRUE(family == "Arial" || family == "Liberation Sans" || family == "Arimo") << family.toStdString();
    }
}

TEST_F(WindowTest, TabOrderFollowsTheTable)
{
    frmMAIN& w = *window;
    const QWidget* order[] = {
        w.List1,           w.Command4,      w.Command1,         w.cmbSERIALDATA, w.cmbSERIALPARITY,
        w.cmbSERIALSPEED,  w.cmbSERIALPORT, w.cmdGASPARCONNECT, w.txtCASPARPORT, w.txtIP,
        w.cmdSENDMANUALY,  w.cmdSERIALOPEN, w.txtPATTERN_CLOCK, w.txtPATTERN_24, w.txtPATTERN_24OFF,
        w.txtPATTERN_24ON, w.cmdPATTER,     w.cmdOPEN,          w.chkSHOW,       w.chkPAT,
        w.chkRESEND,       w.cmdTEST};
    // The next control that Tab can reach, whatever sits between in the chain (labels, frames).
    auto nextTabStop = [](const QWidget* from) {
        QWidget* w = from->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        return w;
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
    }
}

TEST_F(WindowTest, PatternPanelTogglesHeightAndCaption)
{
    window->show();
    QTest::mouseClick(window->cmdPATTER, Qt::LeftButton);
    EXPECT_EQ(window->outerHeightTwips(), 7530);
    EXPECT_EQ(window->height(), (7530 - 405) / 15);
    EXPECT_EQ(window->cmdPATTER->text(), "5");
    // Expanded, the bottom row of buttons is inside the client area.
    EXPECT_GE(window->height(), (6750 + 315) / 15);
    QTest::mouseClick(window->cmdPATTER, Qt::LeftButton);
    EXPECT_EQ(window->outerHeightTwips(), 3225);
    EXPECT_EQ(window->cmdPATTER->text(), "6");
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(WindowTest, OptionFlagsFollowTheirBoxes)
{
    window->show();
    struct Box {
        QCheckBox* box;
        bool* flag;
    };
    const Box boxes[] = {{window->chkPAT, &window->bUsePattern},
                         {window->chkRESEND, &window->bResend},
                         {window->chkSHOW, &window->bShowHistory}};
    for (const Box& b : boxes) {
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(b.box, Qt::LeftButton);
            EXPECT_EQ(*b.flag, b.box->isChecked()) << b.box->objectName().toStdString() << " click " << click;
        }
    }
    EXPECT_FALSE(window->bUsePattern); // started checked, three clicks
    EXPECT_TRUE(window->bShowHistory); // started unchecked, three clicks
}

TEST_F(WindowTest, HistoryAddKeepsTheCap)
{
    struct Case {
        int before;
        int after;
    };
    for (const Case c : {Case{0, 1}, Case{999, 1000}, Case{1000, 1000}}) {
        window->List1->clear();
        fillHistory(*window, c.before);
        EXPECT_TRUE(window->HistoryAdd("newest"));
        EXPECT_EQ(window->List1->count(), c.after) << "before " << c.before;
        EXPECT_EQ(window->List1->item(0)->text(), "newest");
        if (c.before == 1000) {
            EXPECT_EQ(window->List1->item(999)->text(), "old 998") << "the former bottom line is gone";
        }
    }
    // An empty text is a line like any other.
    window->HistoryAdd("");
    EXPECT_EQ(window->List1->item(0)->text(), "");
    EXPECT_EQ(window->List1->count(), 1000);
}

TEST_F(WindowTest, HistoryAddRemovesOnlyLineThousandOnceThePortLinesOverfillTheList)
{
    fillHistory(*window, 1003); // as port lines that bypass the cap would leave it
    window->HistoryAdd("newest");
    EXPECT_EQ(window->List1->count(), 1003);
    EXPECT_EQ(window->List1->item(0)->text(), "newest");
    EXPECT_EQ(window->List1->item(999)->text(), "old 998");
    EXPECT_EQ(window->List1->item(1000)->text(), "old 1000") << "only position 1000 went";
    EXPECT_EQ(window->List1->item(1002)->text(), "old 1002");
}
