// The operator tools' plain logic: clock texts, whole simulator cycles, the test-data countdown.
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "support/clock_tables.h"
#include "tools/tools_core.h"

#include <string>
#include <vector>

using namespace tarvosk;
using namespace tarvosk::tools;
using tarvosk::test::gameClockCycle;
using tarvosk::test::shotClockCycle;

TEST(ToolsText, DigitsAndClockTexts)
{
    struct Row {
        int n;
        const char* text;
    };
    // Two is a minimum width: 100 keeps its three digits, and the sign of -1 is added in front of
    // the padded 01.
    for (const Row r : {Row{0, "00"}, Row{7, "07"}, Row{24, "24"}, Row{59, "59"}, Row{100, "100"}, Row{-1, "-01"}}) {
        EXPECT_EQ(twoDigits(r.n), r.text) << r.n;
    }
    EXPECT_EQ(minuteSecondText(7, 45), "07:45");
    EXPECT_EQ(minuteSecondText(0, 0), "00:00");
    EXPECT_EQ(minuteSecondText(59, 9), "59:09");

    struct Shot {
        int16_t sec, tenth;
        const char* text;
    };
    // From 5 seconds up the tenth is dropped and the seconds are padded, so 5.1 reads "05"; below
    // that the tenth appears and the padding goes, so 4.9 reads "4.9".
    for (const Shot r : {Shot{24, 9, "24"}, Shot{10, 1, "10"}, Shot{5, 1, "05"}, Shot{4, 9, "4.9"}, Shot{1, 1, "1.1"},
                         Shot{0, 9, "0.9"}}) {
        EXPECT_EQ(shotClockText(r.sec, r.tenth), r.text) << r.sec << "." << r.tenth;
    }
}

TEST(ToolsText, LogSeparatorIsFortyNineDashes)
{
    EXPECT_EQ(kLogSeparator.size(), 49u);
    EXPECT_EQ(std::string(kLogSeparator), std::string(49, '-'));
}

TEST(GameClockStep, TwoWholeCyclesFromTheStartValues)
{
    int16_t min = 10, sec = 1;
    std::vector<std::string> got;
    // Both variables are updated in place, so they carry the clock from tick to tick. The one tick
    // beyond two cycles shows the wrap back to 09:59.
    for (int tick = 0; tick < 2 * 532 + 1; ++tick) {
        got.push_back(stepGameClock(min, sec));
        ASSERT_TRUE(min >= 1 && min <= 10 && sec >= 1 && sec <= 59) << "tick " << tick + 1;
    }
    std::vector<std::string> want = gameClockCycle();
    ASSERT_EQ(want.size(), 532u);
    const std::vector<std::string> cycle = want;
    want.insert(want.end(), cycle.begin(), cycle.end());
    want.push_back("09:59");
    EXPECT_EQ(got, want);
    // Seconds run from 59 down to 1 and skip 0, so a minute lasts 59 ticks: 09:59 to 09:01 fill
    // indexes 0 to 58. Nine such minutes end at index 530, and one more tick completes the 532.
    EXPECT_EQ(got[59], "08:59") << "tick 60";
    EXPECT_EQ(got[530], "01:01") << "tick 531";
}

TEST(ShotClockStep, FirstCycleOf217ThenCyclesOf216)
{
    int16_t sec = 24, tenth = 10;
    std::vector<std::string> got;
    for (int tick = 0; tick < 217 + 2 * 216 + 1; ++tick) {
        got.push_back(stepShotClock(sec, tenth));
        // This must hold even on the tick that returns "0.9", so at that point the variables no
        // longer spell the returned text.
        ASSERT_TRUE(sec >= 1 && sec <= 24 && tenth >= 1 && tenth <= 9) << "tick " << tick + 1;
    }
    // Nine ticks for each second from 24 to 1 make 216, and the single "0.9" makes 217. Later
    // cycles are one tick shorter.
    std::vector<std::string> want = shotClockCycle(9);
    ASSERT_EQ(want.size(), 217u);
    for (int c = 0; c < 2; ++c) {
        const std::vector<std::string> later = shotClockCycle(8);
        ASSERT_EQ(later.size(), 216u);
        want.insert(want.end(), later.begin(), later.end());
    }
    want.push_back("24");
    EXPECT_EQ(got, want);
    EXPECT_EQ(got[216], "0.9");
    EXPECT_EQ(got[217], "24") << "0.9 is followed directly by 24";
}

TEST(TestDataCountdown, CountsDownFrom24To00AndWraps)
{
    std::string value;
    std::vector<std::string> got;
    // Each result is the next input, so index i holds 24 - i until "00" at index 24.
    for (int click = 0; click < 27; ++click) {
        value = nextTest24(value);
        got.push_back(value);
    }
    EXPECT_EQ(got.front(), "24");
    EXPECT_EQ(got[9], "15");
    EXPECT_EQ(got[14], "10");
    EXPECT_EQ(got[15], "09");
    EXPECT_EQ(got[24], "00") << "the 25th click";
    EXPECT_EQ(got[25], "24") << "the 26th click";
    EXPECT_EQ(got[26], "23");
    for (const std::string& v : got) {
        EXPECT_EQ(v.size(), 2u) << v;
    }
}

TEST(TestDataCountdown, AValueThatIsNoNumberIsATypeMismatch)
{
    // The whole text has to be a number: leading digits, as in "24x", are not enough.
    for (const char* bad : {"x", "2 4", "24x", " "}) {
        try {
            nextTest24(bad);
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), errTypeMismatch) << bad;
        }
    }
}
