// Hex tokens, the settings string, token reading and the wildcard matcher.
#include <functional>
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "serial/serial_core.h"

using namespace tarvosk;
using namespace tarvosk::serial;

namespace {

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(HexToken, TwoUpperCaseDigitsWithLeadingZero)
{
    const std::pair<int, const char*> cases[] = {{0x00, "00"}, {0x05, "05"}, {0x0A, "0A"}, {0x0D, "0D"},
                                                 {0x10, "10"}, {0xAB, "AB"}, {0xC1, "C1"}, {0xFF, "FF"}};
    for (const auto& [byte, token] : cases) {
        EXPECT_EQ(hexToken(static_cast<std::uint8_t>(byte)), token) << byte;
    }
    // Every byte: two characters, and the token reads back as the byte.
    for (int b = 0; b < 256; ++b) {
        const std::string t = hexToken(static_cast<std::uint8_t>(b));
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(std::stoi(t, nullptr, 16), b);
        EXPECT_EQ(t.find_first_of("abcdef"), std::string::npos);
    }
}

TEST(HexToken, AppendAddsDashAndToken)
{
    std::string seq;
    for (std::uint8_t b : {0xC1, 0x03, 0x00, 0x0D}) {
        appendToken(seq, b);
    }
    EXPECT_EQ(seq, "-C1-03-00-0D");
}

TEST(SettingsString, FromTheSelections)
{
    struct Case {
        const char *speed, *parity, *data, *want;
    } cases[] = {
        {"19200", "None", "8", "19200,N,8,1"}, {"300", "Space", "7", "300,S,7,1"},
        {"28800", "Mark", "8", "28800,M,8,1"}, {"14400", "Odd", "7", "14400,O,7,1"},
        {"9600", "Even", "8", "9600,E,8,1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settingsString(c.speed, std::string_view(c.parity).substr(0, 1), c.data), c.want);
        EXPECT_EQ(settingsString(c.speed, c.parity[0], c.data), c.want);
    }
    EXPECT_EQ(settingsString("19200", "", "8"), "19200,,8,1");
}

TEST(Tokens, SplitKeepsEmptyPiecesAndIndexesFromZero)
{
    const auto t = splitTokens("-C1-03-0D");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "");
    EXPECT_EQ(t[1], "C1");
    EXPECT_EQ(t[3], "0D");
    EXPECT_EQ(splitTokens("-0D").size(), 2u);
    EXPECT_EQ(splitTokens("").size(), 1u);
    EXPECT_EQ(splitTokens("a--b"), (std::vector<std::string_view>{"a", "", "b"}));

    std::vector<std::string_view> reused{"stale", "stale"};
    splitTokens("-45", reused);
    EXPECT_EQ(reused, (std::vector<std::string_view>{"", "45"}));
}

TEST(Tokens, IndexPastTheEndIsError9)
{
    const auto t = splitTokens("-C1-0D");
    EXPECT_EQ(tokenAt(t, 2), "0D");
    EXPECT_EQ(errorOf([&] { tokenAt(t, 3); }), errSubscript);
    EXPECT_EQ(errorOf([&] { tokenAt({}, 0); }), errSubscript);
}

TEST(Values, IntegerDecimalAndLeadingDigits)
{
    struct Case {
        const char* token;
        int integer;      // -1: type mismatch
        const char* text; // decimal value
        int leading;
    } cases[] = {
        {"00", 0, "0", 0},    {"07", 7, "7", 7},    {"04", 4, "4", 4},    {"45", 45, "45", 45},
        {"99", 99, "99", 99}, {"91", 91, "91", 91}, {"30", 30, "30", 30}, {"9A", -1, "", 9},
        {"A9", -1, "", 0},    {"0D", -1, "", 0},    {"C1", -1, "", 0},    {"", -1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(leadingDigitsValue(c.token), c.leading);
        if (c.integer < 0) {
            EXPECT_EQ(errorOf([&] { integerValue(c.token); }), errTypeMismatch);
            EXPECT_EQ(errorOf([&] { decimalValue(c.token); }), errTypeMismatch);
        } else {
            EXPECT_EQ(integerValue(c.token), c.integer);
            EXPECT_EQ(decimalValue(c.token), c.text);
        }
    }
}

TEST(Values, LongDigitRunsNeitherWrapNorCrash)
{
    EXPECT_EQ(errorOf([] { integerValue("99999999999999999999"); }), 6);
    EXPECT_GT(leadingDigitsValue("99999999999999999999"), 24);
}

TEST(LikeMatch, Elements)
{
    struct Case {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        // ? is any one character, the dash too
        {"-C1", "???", true},
        {"-C1", "??", false},
        {"-C1", "????", false},
        // * is any run, the empty one too
        {"-C1-03-0D", "-C1*", true},
        {"-C1", "-C1*", true},
        {"-C1-0D", "*-0D", true},
        {"-C1-0D", "*-0E", false},
        {"", "*", true},
        {"abc", "a*b*c", true},
        {"abc", "a*c*b", false},
        {"aXbYc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"", "?*", false},
        // # is one decimal digit
        {"-45", "-##", true},
        {"-4A", "-##", false},
        {"-4", "-##", false},
        // lists and ranges
        {"-C1", "-[ABC]1", true},
        {"-D1", "-[ABC]1", false},
        {"-07", "-0[0-9]", true},
        {"-0A", "-0[0-9]", false},
        {"-0A", "-0[A-F]", true},
        {"-0G", "-0[A-F]", false},
        {"-0A", "-0[0-9A-F]", true},
        {"-0D", "-0[!0-9]", true},
        {"-05", "-0[!0-9]", false},
        {"-05", "-0[!A-F]", true},
        // a hyphen first or last in a list is itself
        {"-", "[-A]", true},
        {"-", "[A-]", true},
        {"-", "[!-]", false},
        {"B", "[A-]", false},
        // wildcard characters inside a list are themselves
        {"[", "[[]", true},
        {"?", "[?]", true},
        {"X", "[?]", false},
        {"*", "[*]", true},
        {"ab", "[*]b", false},
        {"#", "[#]", true},
        {"5", "[#]", false},
        // ] and ! outside a list are themselves
        {"]", "]", true},
        {"!", "!", true},
        {"!", "[a!]", true},
        {"a!]", "a!]", true},
        // the whole text must match
        {"-C1-03", "-C1", false},
        {"x-C1", "-C1", false},
        // case-sensitive
        {"-C1", "-c1", false},
        {"-c1", "-C1", false},
        {"-c1", "-[a-z]1", true},
        {"-C1", "-[a-z]1", false},
        // the empty pattern matches only the empty text
        {"", "", true},
        {"-0D", "", false},
        // our corners: [] accepts nothing, [!] accepts any one character
        {"a", "[]", false},
        {"", "[]", false},
        {"a", "[!]", true},
        {"ab", "[!]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(likeMatch(c.text, c.pattern), c.match) << '"' << c.text << "\" like \"" << c.pattern << '"';
    }
}

TEST(LikeMatch, StartUpPatternsAgainstTheirFrames)
{
    const char* clock = "-??-??-??-C1-03-??-??-??-??-??-??-??-0D";
    const char* shot = "-??-??-??-C1-45-??-??-??-??-??-0D";
    const char* off = "-??-??-??-C1-45-??-??-??-91-0D";
    EXPECT_TRUE(likeMatch("-01-02-03-C1-03-00-00-00-09-59-00-00-0D", clock));
    EXPECT_FALSE(likeMatch("-01-02-03-C1-45-00-00-00-09-59-00-00-0D", clock));
    EXPECT_TRUE(likeMatch("-01-02-03-C1-45-00-00-24-00-00-0D", shot));
    EXPECT_FALSE(likeMatch("-01-02-03-C1-45-00-00-24-00-0D", shot)) << "one byte short";
    EXPECT_TRUE(likeMatch("-01-02-03-C1-45-00-00-00-91-0D", off));
    EXPECT_FALSE(likeMatch("-01-02-03-C1-45-00-00-00-92-0D", off));
}

TEST(LikeMatch, UnparsablePatternsAreError93WheneverMatched)
{
    for (const char* pattern : {"[", "-C1-[0-9", "[!", "[A-", "ab[cd", "[9-0]", "-0[F-A]"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(errorOf([&] { likeMatch("-C1-0D", pattern); }), errInvalidPattern);
        EXPECT_EQ(errorOf([&] { likeMatch("", pattern); }), errInvalidPattern);
        const Pattern p(pattern);
        EXPECT_FALSE(p.valid());
        EXPECT_EQ(errorOf([&] { p.matches("x"); }), errInvalidPattern);
        EXPECT_EQ(errorOf([&] { p.matches("y"); }), errInvalidPattern) << "every time, not once";
    }
    EXPECT_TRUE(Pattern("[0-0]").matches("0")) << "a range of one character is fine";
}

TEST(LikeMatch, ParsedPatternMatchesLikeTheFunction)
{
    const Pattern p("-??-C1-*-0D");
    EXPECT_TRUE(p.matches("-00-C1-45-0D"));
    EXPECT_TRUE(p.matches("-00-C1--0D"));
    EXPECT_FALSE(p.matches("-00-C2-45-0D"));
    EXPECT_TRUE(Pattern().matches(""));
}

TEST(LikeMatch, ManyStarsDoNotBacktrackExponentially)
{
    // 30 stars and a tail that never matches force the worst case of a backtracking matcher.
    const std::string text(300, 'A');
    std::string pattern;
    for (int i = 0; i < 30; ++i) {
        pattern += "*A";
    }
    pattern += "B";
    // A backtracking matcher would not finish this in our lifetime; the test simply has to end.
    const Pattern p(pattern);
    EXPECT_FALSE(p.matches(text));
    EXPECT_TRUE(p.matches(text + "B"));
    EXPECT_TRUE(likeMatch(text, std::string(30, '*')));
}
