// The bench peer's frames: the controller's layouts byte by byte, and a game stream that is cut into
// the same frames by the program (no 0x0D inside a frame) and covers every kind of frame.
#include <gtest/gtest.h>

#include "emulators/frame_builder.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvosk::emulator;

namespace {

// One 0x0D, at the end: otherwise the program would cut the frame in two.
::testing::AssertionResult endsOnceWithFrameEnd(const Frame& f)
{
    if (f.empty() || f.back() != kFrameEnd) {
        return ::testing::AssertionFailure() << frameText(f) << " does not end in 0D";
    }
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        if (f[i] == kFrameEnd) {
            return ::testing::AssertionFailure() << frameText(f) << " has 0D at byte " << i + 1;
        }
    }
    return ::testing::AssertionSuccess();
}

// Byte k of the frame, counted from 1 as the program's tokens are.
std::uint8_t at(const Frame& f, std::size_t k)
{
    // at(f, 4) reads f[3]. A k of 0 wraps to the largest index, so the checked access throws
    // instead of reading a wrong byte.
    return f.at(k - 1);
}

} // namespace

TEST(EmulatorFrames, BcdPacksTwoDecimalDigits)
{
    struct Row {
        int value;
        std::uint8_t byte;
    };
    // The tens go in the high four bits and the units in the low four, so 24 becomes 0x24, which
    // is 36 as a plain number.
    for (const Row r : {Row{0, 0x00}, Row{5, 0x05}, Row{9, 0x09}, Row{10, 0x10}, Row{24, 0x24}, Row{59, 0x59},
                        Row{91, 0x91}, Row{99, 0x99}}) {
        EXPECT_EQ(bcd(r.value), r.byte) << r.value;
    }
    EXPECT_THROW(bcd(-1), std::out_of_range);
    EXPECT_THROW(bcd(100), std::out_of_range);
}

TEST(EmulatorFrames, LayoutsByTokenIndex)
{
    struct Row {
        const char* name;
        Frame frame;
        std::size_t bytes;
        std::uint8_t code;
        std::vector<std::pair<std::size_t, std::uint8_t>> values; // (byte index, value)
    };
    // Positions count from 1. A game-clock frame has minutes, seconds and tenths in bytes 9, 10
    // and 11; a shot-clock frame has seconds and tenths in 8 and 9. The off frame shares code 0x45
    // but is one byte shorter, so its length tells it from the blank one.
    const Row rows[] = {
        {"game clock 12:00", gameClockFrame(12, 0, 0), 13, 0x03, {{9, 0x12}, {10, 0x00}, {11, 0x00}}},
        {"game clock 45.7", gameClockFrame(0, 45, 7), 13, 0x03, {{9, 0x00}, {10, 0x45}, {11, 0x07}}},
        {"game clock 99:59.9", gameClockFrame(99, 59, 9), 13, 0x03, {{9, 0x99}, {10, 0x59}, {11, 0x09}}},
        {"shot clock 24", shotClockFrame(24, 0), 11, 0x45, {{8, 0x24}, {9, 0x00}}},
        {"shot clock 4.9", shotClockFrame(4, 9), 11, 0x45, {{8, 0x04}, {9, 0x09}}},
        {"shot clock 30", shotClockFrame(30, 0), 11, 0x45, {{8, 0x30}}},
        {"blank shot clock", blankShotClockFrame(), 11, 0x45, {{8, 0x91}}},
        {"shot clock off", shotClockOffFrame(), 10, 0x45, {{8, 0x91}, {9, 0x91}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A wrong length ends the test here, before at() is asked for bytes the frame may not
        // have.
        ASSERT_EQ(r.frame.size(), r.bytes) << frameText(r.frame);
        EXPECT_TRUE(endsOnceWithFrameEnd(r.frame));
        EXPECT_EQ(at(r.frame, 4), 0xC1);
        EXPECT_EQ(at(r.frame, 5), r.code);
        for (const auto& [k, value] : r.values) {
            EXPECT_EQ(at(r.frame, k), value) << "byte " << k;
        }
    }
    EXPECT_THROW(gameClockFrame(0, 60, 0), std::out_of_range);
    EXPECT_THROW(gameClockFrame(0, 0, 10), std::out_of_range);
    EXPECT_THROW(shotClockFrame(100, 0), std::out_of_range);
}

TEST(EmulatorFrames, UnrecognisedFramesFitNoLayout)
{
    // An empty list would let the loop below pass without checking a frame.
    ASSERT_FALSE(unrecognisedFrames().empty());
    for (const Frame& f : unrecognisedFrames()) {
        SCOPED_TRACE(frameText(f));
        EXPECT_TRUE(endsOnceWithFrameEnd(f));
        // The position rules need at least 10 bytes and C1 with 03 or 45.
        const bool clockCode = f.size() >= 10 && at(f, 4) == 0xC1 && (at(f, 5) == 0x03 || at(f, 5) == 0x45);
        EXPECT_FALSE(clockCode);
    }
}

TEST(EmulatorFrames, TextsAndFrameText)
{
    struct Row {
        std::string text, expected;
    };
    // With minutes left the tenths are dropped, so 9:59.3 reads 09:59; under a minute the text is
    // seconds and tenths, padded as in 05.0. The shot clock shows whole seconds in two digits at
    // 5, and a single digit with tenths at 4.9.
    for (const Row& r :
         {Row{gameClockText(12, 0, 0), "12:00"}, Row{gameClockText(9, 59, 3), "09:59"},
          Row{gameClockText(0, 45, 7), "45.7"}, Row{gameClockText(0, 5, 0), "05.0"},
          Row{gameClockText(0, 0, 0), "00.0"}, Row{shotClockText(24, 0), "24"}, Row{shotClockText(5, 0), "05"},
          Row{shotClockText(4, 9), "4.9"}, Row{shotClockText(0, 3), "0.3"}, Row{frameText({0x0D}), "-0D"},
          Row{frameText({0x00, 0x0A, 0xAB, 0xFF, 0x0D}), "-00-0A-AB-FF-0D"}}) {
        EXPECT_EQ(r.text, r.expected);
    }
}

// Two periods from 1:05: the stream must hold every kind of frame the program tells apart, in the
// rhythm of the controller, with texts that follow the frames.
TEST(EmulatorGame, StreamCoversEveryFrameKindInRhythm)
{
    GameOptions options;
    options.startMinutes = 1;
    options.startSeconds = 5;
    Game game(options);
    // frameText writes one group per byte, so a text that begins with one of these heads is a
    // frame that begins with these five bytes.
    const std::string gameHead = frameText({0x02, 0x30, 0x31, 0xC1, 0x03});
    const std::string shotHead = frameText({0x02, 0x30, 0x31, 0xC1, 0x45});
    int gameFrames = 0, shotFrames = 0, offFrames = 0, blankFrames = 0, otherFrames = 0, resets = 0;
    std::string lastClock24;
    std::set<std::string> clocks;
    const long ticks = 2 * 651; // 65.0 s down to 00.0, twice
    for (long t = 0; t < ticks; ++t) {
        const auto frames = game.tick();
        int shotKinds = 0, gameKinds = 0;
        for (const GameFrame& f : frames) {
            ASSERT_TRUE(endsOnceWithFrameEnd(f.bytes));
            const std::string text = frameText(f.bytes);
            // The size is needed beside the head: the off frame has code 0x45 too, but at 10 bytes
            // it falls through to its own branch.
            if (text.rfind(gameHead, 0) == 0 && f.bytes.size() == 13) {
                ++gameKinds;
                ++gameFrames;
                clocks.insert(f.clock);
            } else if (text.rfind(shotHead, 0) == 0 && f.bytes.size() == 11) {
                ++shotKinds;
                f.bytes[7] == kBlank ? ++blankFrames : ++shotFrames;
                // Counts a reset only when 24 follows another number; 24 repeated, or 24 after a
                // blank, does not count.
                if (f.clock24 == "24" && !lastClock24.empty() && lastClock24 != "24") {
                    ++resets;
                }
            } else if (f.bytes == shotClockOffFrame()) {
                ++shotKinds;
                ++offFrames;
                EXPECT_EQ(f.clock24, "");
            } else {
                ++otherFrames;
            }
            // Taken after each frame, game clock included, and kept across ticks, so the reset
            // test above sees the text of the frame just before.
            lastClock24 = f.clock24;
        }
        EXPECT_EQ(shotKinds, 1) << "tick " << t;
        const long inPeriod = t % 651;
        // Above the last minute a game-clock frame each time the whole second changes (65.0, 64.9, 63.9 ...);
        // from 59.9 on, every tick.
        const bool gameDue = inPeriod == 0 || inPeriod % 10 == 1 || inPeriod >= 51;
        EXPECT_EQ(gameKinds, gameDue ? 1 : 0) << "tick " << t;
    }
    EXPECT_EQ(gameFrames, 2 * (6 + 600)); // 01:05 .. 01:00 and 59.9 .. 00.0, per period
    EXPECT_TRUE(clocks.count("01:05") && clocks.count("01:00") && clocks.count("59.9") && clocks.count("00.0"));
    EXPECT_GT(shotFrames, 0);
    EXPECT_GT(offFrames, 0);   // switched off at least once per period (game clock below the shot clock)
    EXPECT_GT(blankFrames, 0); // and blank while it stays off
    EXPECT_GT(otherFrames, 0);
    EXPECT_GT(resets, 0);
}

TEST(EmulatorGame, TextsFollowTheFrameKinds)
{
    Game game;
    // What a receiver would show, rebuilt from the bytes alone; both start empty, so frames before
    // the first clock frame must carry empty texts.
    std::string clock, clock24;
    for (const GameFrame& f : game.take(5000)) {
        const Frame& b = f.bytes;
        if (b.size() == 13 && b[3] == 0xC1 && b[4] == 0x03) {
            // Undoes the BCD: 0x45 gives 4 * 10 + 5 = 45.
            const int minutes = (b[8] >> 4) * 10 + (b[8] & 15), seconds = (b[9] >> 4) * 10 + (b[9] & 15);
            clock = gameClockText(minutes, seconds, b[10]);
        } else if (b.size() == 11 && b[3] == 0xC1 && b[4] == 0x45) {
            // The blank value is tested first, as 0x91 would otherwise decode to 91 seconds.
            clock24 = b[7] == kBlank ? "" : shotClockText((b[7] >> 4) * 10 + (b[7] & 15), b[8]);
        } else if (b == shotClockOffFrame()) {
            clock24.clear();
        }
        // Frames of other kinds change neither text but are compared too.
        ASSERT_EQ(f.clock, clock) << frameText(b);
        ASSERT_EQ(f.clock24, clock24) << frameText(b);
    }
}

TEST(EmulatorGame, SameSeedSameGame)
{
    GameOptions a, b;
    b.seed = a.seed + 1;
    // Each run builds a new Game, so only the options, seed included, can make two streams agree.
    const auto first = concat([&] {
        std::vector<Frame> out;
        for (auto& f : Game(a).take(3000))
            out.push_back(f.bytes);
        return out;
    }());
    std::vector<Frame> again, other;
    for (auto& f : Game(a).take(3000))
        again.push_back(f.bytes);
    for (auto& f : Game(b).take(3000))
        other.push_back(f.bytes);
    EXPECT_EQ(first, concat(again));
    EXPECT_NE(first, concat(other));
}

TEST(EmulatorGame, RejectsImpossibleStarts)
{
    GameOptions zero;
    zero.startMinutes = 0;
    zero.startSeconds = 0;
    // Braces matter: Game(zero) as a statement would declare a new default Game named zero, and
    // nothing would throw.
    EXPECT_THROW(Game{zero}, std::out_of_range);
    GameOptions step;
    step.stepTenths = 0;
    EXPECT_THROW(Game{step}, std::out_of_range);
}
