// The output subsystem's plain logic: template expansion, the template line of a file, caption
// shortening and the link test.
#include <gtest/gtest.h>

#include "output/output_core.h"

#include <string>

using namespace tarvosk::output;

namespace {

const std::string kBsQuote = "\\\""; // what an apostrophe becomes: a backslash and a double quote

} // namespace

// The rows fix the order of work: game clock, shot clock, apostrophes, then CR LF at the end,
// which even an empty template gets.
TEST(OutputExpand, Table)
{
    struct Row {
        const char* name;
        std::string templ, clock, clock24, line;
    };
    // The closing brace is part of the search text, so {@TIMER} does not match inside {@TIMER24}.
    // In the row with bytes above 127 the literal is split after \xE9 because a hex escape takes
    // in every hex digit that follows and would swallow the 1.
    const Row rows[] = {
        {"worked example", "A '{@TIMER}' B {@TIMER24}", "09:59", "4.7",
         "A " + kBsQuote + "09:59" + kBsQuote + " B 4.7\r\n"},
        {"game clock twice, shot clock once", "{@TIMER}|{@TIMER24}|{@TIMER}", "01:02", "24", "01:02|24|01:02\r\n"},
        {"placeholders side by side", "{@TIMER}{@TIMER24}{@TIMER}", "a", "b", "aba\r\n"},
        {"lower-case placeholders stay", "{@timer} {@Timer24} {@TIMER}", "09:59", "24",
         "{@timer} {@Timer24} 09:59\r\n"},
        {"no placeholder, no apostrophe: unchanged", "CG 1-20 PLAY 1", "09:59", "24", "CG 1-20 PLAY 1\r\n"},
        {"empty template gives CR LF alone", "", "09:59", "24", "\r\n"},
        {"empty clock texts", "x{@TIMER}y{@TIMER24}z", "", "", "xyz\r\n"},
        {"apostrophes in a row", "''", "", "", kBsQuote + kBsQuote + "\r\n"},
        {"an apostrophe inside a clock text is replaced too", "{@TIMER}", "0'9", "", "0" + kBsQuote + "9\r\n"},
        // A text put in by one step is not searched again by that step.
        {"inserted text is not rescanned", "{@TIMER}", "{@TIMER}", "", "{@TIMER}\r\n"},
        // Step 2 runs after step 1, so a game-clock text holding the shot-clock placeholder is filled.
        {"steps run in order", "{@TIMER}", "{@TIMER24}", "7", "7\r\n"},
        {"a broken placeholder stays", "{@TIMER {@TIMER2}4}", "x", "y", "{@TIMER {@TIMER2}4}\r\n"},
        {"bytes above 127 pass through", "\xE9{@TIMER}\xFF", "1", "2",
         "\xE9"
         "1\xFF\r\n"},
        {"the example FT file",
         "CG 1-20 UPDATE 1 \"<templateData><componentData id='f0'><data id='text' value='{@TIMER}'/>"
         "</componentData></templateData>\"",
         "09:59", "24",
         "CG 1-20 UPDATE 1 \"<templateData><componentData id=\\\"f0\\\"><data id=\\\"text\\\" value=\\\"09:59\\\"/>"
         "</componentData></templateData>\"\r\n"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(expandTemplate(r.templ, r.clock, r.clock24), r.line) << r.name;
    }
}

TEST(OutputExpand, ReplaceAllTakesMatchesLeftToRightWithoutOverlap)
{
    // From aaa the first two letters are taken and the last one stays. Where ab becomes abab, the
    // search goes on after the inserted text; searching that again would never end.
    EXPECT_EQ(replaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abab", "ab", "abab"), "abababab");
    EXPECT_EQ(replaceAll("xyz", "", "q"), "xyz") << "an empty search text matches nothing (and ends)";
    EXPECT_EQ(replaceAll("", "a", "b"), "");
}

// A CR ends the line, so CR LF needs no case of its own: the cut at the CR leaves the LF behind as
// well. An LF before the CR stays in the result.
TEST(OutputFirstLine, Table)
{
    struct Row {
        const char* name;
        std::string bytes, line;
    };
    // The row with a NUL gives its lengths, 6 and 4, because a string built from the bare literal
    // would end at the NUL.
    const Row rows[] = {
        {"CR LF ends the line", "first\r\nsecond\r\n", "first"},
        {"a lone CR ends the line", "first\rsecond", "first"},
        {"LF alone does not end the line", "one\ntwo\nthree\rfour", "one\ntwo\nthree"},
        {"no CR: the whole text", "one\ntwo\n", "one\ntwo\n"},
        {"starts with CR LF: empty line", "\r\nsecond", ""},
        {"only the first of several lines", "a\r\nb\r\nc", "a"},
        {"a NUL byte and high bytes are kept", std::string("a\0b\xE9\r\n", 6), std::string("a\0b\xE9", 4)},
        {"LF CR", "x\n\r\ny", "x\n"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(firstLine(r.bytes), r.line) << r.name;
    }
}

TEST(OutputCaption, Table)
{
    const std::string folder47 = "/" + std::string(46, 'f'); // 47 characters
    struct Row {
        const char* name;
        std::string path, caption;
    };
    // The tail runs from the last separator, which it includes, and the head gets what is left of
    // 50 after the tail and three dots. At 51 characters the tail /abc has 4, so the head has 50 -
    // 3 - 4 = 43. A tail of 47 leaves no head, and a longer one, or a long path without a
    // separator, keeps only its last 47 characters.
    const Row rows[] = {
        {"worked example", "D:\\Graphics\\Templates\\Playoffs\\Arena\\clock-command.txt",
         "D:\\Graphics\\Templates\\Playoff...\\clock-command.txt"},
        {"50 characters are shown whole", folder47 + "/ab", folder47 + "/ab"},
        {"51 characters are shortened", folder47 + "/abc", folder47.substr(0, 43) + ".../abc"},
        {"54 characters, slash separators", "/home/operator/graphics/playoffs/arena/clock-final.txt",
         "/home/operator/graphics/playoff.../clock-final.txt"},
        // The last separator of either kind decides.
        {"mixed separators", "C:\\shows/2024\\finals/game7/templates/x/clock-file.txt",
         "C:\\shows/2024\\finals/game7/templ.../clock-file.txt"},
        {"tail of 47: no head at all", "/xyzw" + folder47, "..." + folder47},
        {"tail of 48: the last 47", "/abcd/" + std::string(47, 't'), "..." + std::string(47, 't')},
        {"no separator", std::string(60, 'n') + "end", "..." + std::string(44, 'n') + "end"},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        const std::string got = shortenCaption(r.path);
        EXPECT_EQ(got, r.caption) << r.name;
        // A shortened caption must fill all 50 characters; a shorter path keeps its own length.
        EXPECT_EQ(got.size(), std::min<std::size_t>(r.path.size(), 50)) << r.name;
    }
}

TEST(OutputCaption, CountsCodePointsNotBytes)
{
    // 52 characters with accented letters: the head must not be cut inside one.
    const std::u32string path = U"/srv/gr\u00e4fik/\u00e9quipe/mannschaft/finale/spiel-clock.txt";
    // Each element of a u32string is one code point, so this is 52, while the two accented letters
    // would make it 54 bytes in UTF-8.
    ASSERT_EQ(path.size(), 52u);
    const std::u32string got = shortenCaption(path);
    // The tail has 16 characters, so the head has 50 - 3 - 16 = 31.
    EXPECT_EQ(got, U"/srv/gr\u00e4fik/\u00e9quipe/mannschaft/f.../spiel-clock.txt");
    EXPECT_EQ(got.size(), 50u);
    EXPECT_EQ(shortenCaption(std::u32string(U"C:\\short.txt")), U"C:\\short.txt");
}

TEST(OutputLink, UpInStatesSevenAndOneOnly)
{
    // Comparing for equality also checks that the other eight states give false.
    for (int state = 0; state <= 9; ++state) {
        EXPECT_EQ(isLinkUp(state), state == 7 || state == 1) << state;
    }
    EXPECT_FALSE(isLinkUp(-1));
}

// The one-pass expansion must give exactly what the three literal passes give, also for templates built to
// trip it: placeholders cut in half around another placeholder, stray braces, apostrophes everywhere.
TEST(ExpandTemplate, OnePassAgreesWithTheThreePassesOnEveryMix)
{
    // The halves can join across a filled placeholder. With the pieces {@TIMER, 2 and {@TIMER} and
    // the game clock 4}, step one yields {@TIMER24}, which step two then fills; a pass that looked
    // only at the template would miss it.
    const std::vector<std::string> pieces = {"{@TIMER}", "{@TIMER24}", "{@TIMER", "24}", "'", "x", "{", "}", "2", "@"};
    const std::vector<std::string> clocks = {"", "09:59", "45.7", "2", "24", "4}", "{@TIMER24}", "'", "R2", "{@TIMER}"};
    // A fixed seed gives the same 20000 mixes on every run, so a failure can be repeated. The
    // product wraps at 32 bits, which unsigned arithmetic allows.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        std::string templ;
        for (int n = next() % 7; n > 0; --n)
            templ += pieces[next() % pieces.size()];
        // Both texts come from one list, so the shot clock may be {@TIMER}, which must stay as it
        // is because the game-clock step has already run.
        const std::string& clock = clocks[next() % clocks.size()];
        const std::string& clock24 = clocks[next() % clocks.size()];
        ASSERT_EQ(tarvosk::output::expandTemplate(templ, clock, clock24),
                  tarvosk::output::expandStepByStep(templ, clock, clock24))
            << "template [" << templ << "] clock [" << clock << "] clock24 [" << clock24 << "]";
    }
}
