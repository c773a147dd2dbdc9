// Frame handling: classification in both modes, the clock texts and their history lines, the errors that
// reach the receive handler's trap, and the dispatch call for every frame. Frames are put into strSequence
// and handled as the receive handler would at a frame end.
#include <QTest>

#include "serial_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// 13 bytes: minutes, seconds and tenths at tokens 9, 10 and 11.
std::string clockFrame(const char* min, const char* sec, const char* tenth)
{
    return std::string("-01-02-03-C1-03-00-00-00-") + min + "-" + sec + "-" + tenth + "-00-0D";
}
// 11 bytes: seconds and tenths at tokens 8 and 9.
std::string shotFrame(const char* sec, const char* tenth = "00")
{
    return std::string("-01-02-03-C1-45-00-00-") + sec + "-" + tenth + "-00-0D";
}
// 10 bytes: the shot-clock-off layout, tokens 8 and 9.
std::string offFrame(const char* t8, const char* t9)
{
    return std::string("-01-02-03-C1-45-00-00-") + t8 + "-" + t9 + "-0D";
}

enum Mode { Pattern, Position, Both };

struct Case {
    const char* name;
    Mode mode;
    std::string frame;
    const char* clock;              // strClock afterwards (it starts as "old")
    const char* clock24;            // strClock24 afterwards (it starts as "old24")
    std::vector<std::string> lines; // history lines after the frame's own, in the order written
    bool isClock, is24, is24Off;
};

const Case kCases[] = {
    {"GameClockMinutes", Both, clockFrame("12", "00", "00"), "12:00", "old24", {"Clock:12:00"}, true, false, false},
    {"GameClockNineFiftyNine",
     Both,
     clockFrame("09", "59", "03"),
     "09:59",
     "old24",
     {"Clock:09:59"},
     true,
     false,
     false},
    {"LastMinuteTenths", Both, clockFrame("00", "45", "07"), "45.7", "old24", {"Clock:45.7"}, true, false, false},
    {"LastMinuteFive", Both, clockFrame("00", "05", "00"), "05.0", "old24", {"Clock:05.0"}, true, false, false},
    {"LastMinuteZero", Both, clockFrame("00", "00", "00"), "00.0", "old24", {"Clock:00.0"}, true, false, false},
    {"ShotTwentyFour", Both, shotFrame("24"), "old", "24", {"Clock24:24"}, false, true, false},
    {"ShotFive", Both, shotFrame("05", "07"), "old", "05", {"Clock24:05"}, false, true, false},
    {"ShotTenthsBelowFive", Both, shotFrame("04", "09"), "old", "4.9", {"Clock24:4.9"}, false, true, false},
    {"ShotZeroPointThree", Both, shotFrame("00", "03"), "old", "0.3", {"Clock24:0.3"}, false, true, false},
    {"ShotBlankByPattern", Pattern, shotFrame("91"), "old", "", {"Clock24:"}, false, true, false},
    {"ShotBlankByPosition", Position, shotFrame("91"), "old", "", {"Clock24:", "Clock24:Is Off"}, false, true, true},
    {"ShotAbove24ByPosition",
     Position,
     shotFrame("30"),
     "old",
     "",
     {"Clock24:30", "Clock24:Is Off"},
     false,
     true,
     true},
    {"ShotOffByPattern", Pattern, offFrame("00", "91"), "old", "", {"Clock24:Is Off"}, false, false, true},
    // Positional mode knows no 10-byte off layout: token 9 is read as the tenths.
    {"OffLayoutByPosition", Position, offFrame("00", "91"), "old", "0.91", {"Clock24:0.91"}, false, true, false},
    {"NineBytesByPosition", Position, "-01-02-03-C1-03-00-00-00-0D", "old", "old24", {}, false, false, false},
    {"Unrecognised", Both, "-55-66-0D", "old", "old24", {}, false, false, false},
    {"LoneFrameEnd", Both, "-0D", "old", "old24", {}, false, false, false},
    {"OtherCommand", Both, "-01-02-03-C1-04-00-00-00-12-34-00-00-0D", "old", "old24", {}, false, false, false},
};

QString description(int number)
{
    switch (number) {
    case 9: return "Subscript out of range";
    case 13: return "Type mismatch";
    case 93: return "Invalid pattern string";
    default: return "?";
    }
}

class FrameTest : public WindowTest {
  protected:
    // Handles one frame in the given mode with History on; returns the lines it added, oldest first.
    std::vector<std::string> handle(const std::string& frame, bool usePattern)
    {
        frmMAIN& w = *window;
        w.bUsePattern = usePattern;
        w.bShowHistory = true;
        const int before = w.List1->count();
        w.strSequence = frame;
        w.handleSequence();
        std::vector<std::string> added;
        for (int i = w.List1->count() - before - 1; i >= 0; --i) {
            added.push_back(w.List1->item(i)->text().toStdString());
        }
        return added;
    }
    void startTexts()
    {
        window->strClock = "old";
        window->strClock24 = "old24";
    }
};

} // namespace

TEST_F(FrameTest, ClassificationAndDecodingTable)
{
    for (const Case& c : kCases) {
        for (bool usePattern : {true, false}) {
            if ((c.mode == Pattern && !usePattern) || (c.mode == Position && usePattern)) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (usePattern ? " by pattern" : " by position"));
            startTexts();
            const auto lines = handle(c.frame, usePattern);
            std::vector<std::string> want{"[" + c.frame + "]"};
            want.insert(want.end(), c.lines.begin(), c.lines.end());
            EXPECT_EQ(lines, want);
            EXPECT_EQ(window->strClock, c.clock);
            EXPECT_EQ(window->strClock24, c.clock24);
            EXPECT_EQ(window->bIsClock, c.isClock);
            EXPECT_EQ(window->bIs24, c.is24);
            EXPECT_EQ(window->bIs24Off, c.is24Off);
            EXPECT_EQ(window->strSequence, "") << "emptied after the frame";
        }
    }
    EXPECT_TRUE(prompter.trapTexts.empty()) << prompter.trapTexts.front().toStdString();
}

TEST_F(FrameTest, FlagsAreClearedForEveryFrame)
{
    handle(clockFrame("05", "00", "00"), true);
    ASSERT_TRUE(window->bIsClock);
    window->bIs24 = window->bIs24Off = true; // as a previous frame might have left them
    handle("-55-0D", true);
    EXPECT_FALSE(window->bIsClock || window->bIs24 || window->bIs24Off);
    handle(clockFrame("05", "00", "00"), false);
    window->bIs24 = window->bIs24Off = true;
    handle("-55-0D", false);
    EXPECT_FALSE(window->bIsClock || window->bIs24 || window->bIs24Off);
}

TEST_F(FrameTest, ChangedPatternsAreReadForEveryFrame)
{
    frmMAIN& w = *window;
    struct {
        const char* name;
        QLineEdit* box;
        const char* pattern;
        std::string frame;
        std::vector<std::string> lines;
        const char* clock;
        const char* clock24;
    } cases[] = {
        {"LowerCaseHexNeverMatches",
         w.txtPATTERN_CLOCK,
         "-??-??-??-c1-03-??-??-??-??-??-??-??-0D",
         clockFrame("12", "00", "00"),
         {},
         "old",
         "old24"},
        {"EmptyPatternMatchesNothing", w.txtPATTERN_24, "", shotFrame("24"), {}, "old", "old24"},
        // A frame that is a shot-clock and a shot-clock-off frame at once ends with an empty shot clock.
        {"ShotAndOff", w.txtPATTERN_24OFF, "*-C1-45-*", shotFrame("14"), {"Clock24:14", "Clock24:Is Off"}, "old", ""},
        {"ShotBlankAndOff",
         w.txtPATTERN_24OFF,
         "*-C1-45-*",
         shotFrame("91"),
         {"Clock24:", "Clock24:Is Off"},
         "old",
         ""},
        {"WildcardsOfOurOwn",
         w.txtPATTERN_CLOCK,
         "*-C1-03-*-##-##-[0-9][0-9]-00-0D",
         clockFrame("08", "15", "00"),
         {"Clock:08:15"},
         "08:15",
         "old24"},
    };
    const QString start[] = {w.txtPATTERN_CLOCK->text(), w.txtPATTERN_24->text(), w.txtPATTERN_24OFF->text()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startTexts();
        c.box->setText(c.pattern);
        std::vector<std::string> want{"[" + c.frame + "]"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(handle(c.frame, true), want);
        EXPECT_EQ(w.strClock, c.clock);
        EXPECT_EQ(w.strClock24, c.clock24);
        // Back to the start-up pattern: the very next frame is classified by it again.
        w.txtPATTERN_CLOCK->setText(start[0]);
        w.txtPATTERN_24->setText(start[1]);
        w.txtPATTERN_24OFF->setText(start[2]);
        startTexts();
        handle(clockFrame("01", "02", "00"), true);
        handle(shotFrame("13"), true);
        EXPECT_EQ(w.strClock, "01:02");
        EXPECT_EQ(w.strClock24, "13");
    }
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(FrameTest, HistoryOffWritesNothingButStillDecodes)
{
    frmMAIN& w = *window;
    w.bShowHistory = false;
    w.strSequence = clockFrame("00", "45", "07");
    w.handleSequence();
    w.strSequence = shotFrame("91");
    w.bUsePattern = false;
    w.handleSequence();
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_EQ(w.strClock, "45.7");
    EXPECT_EQ(w.strClock24, "");
    EXPECT_EQ(w.strSequence, "");
}

// Each error: the frame, the mode, the pattern box change, the boxes expected (number and the statement's
// marker in the handlers' source) and what the texts end as when every box is answered with Ignore.
TEST_F(FrameTest, ErrorsReachTheReceiveTrapAndIgnoreGoesOn)
{
    frmMAIN& w = *window;
    struct Box {
        int number;
        const char* marker;
    };
    struct {
        const char* name;
        bool usePattern;
        const char* clockPattern; // nullptr: the start-up one
        std::string frame;
        std::vector<Box> boxes;
        const char* clock;
        const char* clock24;
        std::vector<std::string> lines;
    } cases[] = {
        // A changed pattern lets a frame through that is shorter than the game-clock layout.
        {"ShortFrameThroughAPattern",
         true,
         "*-C1-03-*",
         "-01-02-03-C1-03-0D",
         {{9, "clockText = std::string(token(9))"},
          {9, "return token(9) == \"00\""},
          {9, "clockText = std::string(token(10)) + \".\""}},
         "",
         "old24",
         {"Clock:"}},
        // Positional mode: 10 bytes, minutes "00", no token 11.
        {"TenByteClockFrame",
         false,
         nullptr,
         "-01-02-03-C1-03-00-00-00-00-0D",
         {{9, "clockText = std::string(token(10)) + \".\""}},
         "00:0D",
         "old24",
         {"Clock:00:0D"}},
        {"LetterInTheShotSeconds",
         true,
         nullptr,
         shotFrame("0A"),
         {{13, "return integerValue(token(8)) < 5"}, {13, "shotText = decimalValue(token(8))"}},
         "old",
         "0A",
         {"Clock24:0A"}},
        {"LetterInTheShotTenths",
         true,
         nullptr,
         shotFrame("03", "0F"),
         {{13, "shotText = decimalValue(token(8))"}},
         "old",
         "03",
         {"Clock24:03"}},
        {"LetterInTheGameTenths",
         true,
         nullptr,
         clockFrame("00", "45", "0A"),
         {{13, "clockText = std::string(token(10)) + \".\""}},
         "00:45",
         "old24",
         {"Clock:00:45"}},
        // An unclosed "[" fails the match of that box only; the shot clock is still decoded.
        {"UnclosedBracket",
         true,
         "-??-??-??-[C1-03-*",
         shotFrame("24"),
         {{93, "bIsClock = matchesBox("}},
         "old",
         "24",
         {"Clock24:24"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.trapTexts.clear();
        const QString startPattern = w.txtPATTERN_CLOCK->text();
        if (c.clockPattern) {
            w.txtPATTERN_CLOCK->setText(c.clockPattern);
        }
        startTexts();
        std::vector<std::string> want{"[" + c.frame + "]"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(handle(c.frame, c.usePattern), want);
        ASSERT_EQ(prompter.trapTexts.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const QStringList parts = prompter.trapTexts[i].split("\r\n");
            ASSERT_EQ(parts.size(), 4);
            EXPECT_EQ(parts[0], QString("Error %1").arg(c.boxes[i].number));
            EXPECT_EQ(parts[1], description(c.boxes[i].number));
            EXPECT_EQ(parts[2], "Location: Tarvosk.frmMAIN.MSComm1_OnComm");
            EXPECT_EQ(parts[3], QString("Line %1").arg(serialStatement(c.boxes[i].marker))) << c.boxes[i].marker;
        }
        EXPECT_EQ(w.strClock, c.clock);
        EXPECT_EQ(w.strClock24, c.clock24);
        EXPECT_EQ(w.strSequence, "");
        w.txtPATTERN_CLOCK->setText(startPattern);
    }
}

TEST_F(FrameTest, AnUnclosedBracketFailsEveryFrameUntilMended)
{
    frmMAIN& w = *window;
    w.txtPATTERN_24->setText("-??-??-??-C1-45-[");
    handle(shotFrame("20"), true);
    handle(shotFrame("19"), true);
    EXPECT_EQ(prompter.trapTexts.size(), 2u);
    EXPECT_EQ(w.strClock24, "");
    w.txtPATTERN_24->setText("-??-??-??-C1-45-[0-9]*");
    handle(shotFrame("18"), true);
    EXPECT_EQ(prompter.trapTexts.size(), 2u);
    EXPECT_EQ(w.strClock24, "18");
}

TEST_F(FrameTest, RetryRunsTheMatchAgainWithTheMendedPattern)
{
    // The operator fixes the pattern while the box is up; Retry matches again with the new text.
    HookedPrompter hooked;
    frmMAIN w(hooked, ports);
    hooked.answers = {TrapAnswer::Retry};
    hooked.onTrap = [&](const QString&) { w.txtPATTERN_CLOCK->setText("*-C1-03-*"); };
    w.txtPATTERN_CLOCK->setText("*-C1-[03-*");
    w.strSequence = clockFrame("07", "30", "00");
    w.handleSequence();
    EXPECT_EQ(hooked.trapTexts.size(), 1u);
    EXPECT_EQ(w.strClock, "07:30");
}

TEST_F(FrameTest, DispatchRunsForEveryFrameRecognisedOrNot)
{
    // With Resend on, ten unchanged dispatches stay silent and the eleventh sets the labels: only if the
    // dispatch runs once per frame does the eleventh unrecognised frame show the current texts.
    frmMAIN& w = *window;
    ASSERT_TRUE(w.bResend);
    w.strClock = w.strClockSent = "05:00";
    w.strClock24 = w.strClock24Sent = "14";
    for (int i = 1; i <= 10; ++i) {
        handle("-55-0D", i % 2 == 0);
        ASSERT_EQ(w.lblTIME->text(), "--:--.--") << "frame " << i;
    }
    handle("-55-0D", true);
    EXPECT_EQ(w.lblTIME->text(), "05:00");
    EXPECT_EQ(w.lblTIME24->text(), "14");

    // A recognised frame with a new text shows at once.
    handle(clockFrame("04", "59", "00"), true);
    EXPECT_EQ(w.lblTIME->text(), "04:59");
}
