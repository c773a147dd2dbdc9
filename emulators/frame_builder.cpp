/*
 * Builds byte frames for a scoreboard's game and shot clocks and plays a simulated game that sends
 * them. The clock frame functions check their numbers, pack them as BCD and set them between the
 * header and the end byte. Game::tick() first turns the current state into frames, then calls
 * advance() to move the state on, so the first tick shows the starting time. next() and take()
 * hand out the same frames singly from a queue that tick() fills.
 */
#include "emulators/frame_builder.h"

#include <algorithm>
#include <stdexcept>

namespace tarvosk::emulator {

namespace {

// Fixed header bytes in front of the C1 code; the program does not read them.
constexpr std::uint8_t kHead1 = 0x02, kHead2 = 0x30, kHead3 = 0x31;
constexpr std::uint8_t kCode = 0xC1, kGameClock = 0x03, kShotClock = 0x45;

void checkRange(int value, int low, int high, const char* what)
{
    if (value < low || value > high) {
        throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
    }
}

std::string twoDigits(int value)
{
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

} // namespace

// Puts the tens in the high four bits and the units in the low four, so 47 becomes 0x47. Neither
// half exceeds 9, so a packed value can never equal the end byte 0x0D.
std::uint8_t bcd(int value)
{
    checkRange(value, 0, 99, "BCD value");
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

Frame gameClockFrame(int minutes, int seconds, int tenths)
{
    checkRange(minutes, 0, 99, "minutes");
    checkRange(seconds, 0, 59, "seconds");
    checkRange(tenths, 0, 9, "tenths");
    return {kHead1, kHead2,       kHead3,       kCode,       kGameClock, 0x01,     0x00,
            0x00,   bcd(minutes), bcd(seconds), bcd(tenths), 0x00,       kFrameEnd};
}

Frame shotClockFrame(int seconds, int tenths)
{
    checkRange(tenths, 0, 9, "tenths");
    return {kHead1, kHead2, kHead3, kCode, kShotClock, 0x00, 0x00, bcd(seconds), bcd(tenths), 0x00, kFrameEnd};
}

Frame blankShotClockFrame()
{
    return {kHead1, kHead2, kHead3, kCode, kShotClock, 0x00, 0x00, kBlank, kBlank, 0x00, kFrameEnd};
}

Frame shotClockOffFrame()
{
    // Leaves out the 0x00 before the end byte, so this frame is one byte shorter than the blank
    // one.
    return {kHead1, kHead2, kHead3, kCode, kShotClock, 0x00, 0x00, kBlank, kBlank, kFrameEnd};
}

const std::vector<Frame>& unrecognisedFrames()
{
    static const std::vector<Frame> frames = {
        // Scores and fouls: other codes after C1, in the lengths of the clock frames.
        {kHead1, kHead2, kHead3, kCode, 0x10, 0x00, 0x00, 0x00, 0x87, 0x79, 0x00, 0x00, kFrameEnd},
        {kHead1, kHead2, kHead3, kCode, 0x20, 0x00, 0x00, 0x24, 0x03, 0x04, kFrameEnd},
        {kHead1, kHead2, kHead3, kCode, 0x46, 0x00, 0x00, kBlank, kBlank, kFrameEnd},
        // A clock layout without the C1 code.
        {kHead1, kHead2, kHead3, 0xC2, kGameClock, 0x01, 0x00, 0x00, 0x05, 0x30, 0x00, 0x00, kFrameEnd},
        // Nine bytes with C1-03: too short for any layout.
        {kHead1, kHead2, kHead3, kCode, kGameClock, 0x01, 0x00, 0x00, kFrameEnd},
        // A status poll and a lone end byte.
        {0x05, 0xFF, 0x00, kFrameEnd},
        {kFrameEnd},
    };
    return frames;
}

std::string frameText(const Frame& frame)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(frame.size() * 3);
    for (const std::uint8_t b : frame) {
        text += '-';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::vector<std::uint8_t> concat(const std::vector<Frame>& frames)
{
    std::vector<std::uint8_t> bytes;
    for (const Frame& f : frames) {
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

std::string gameClockText(int minutes, int seconds, int tenths)
{
    if (minutes == 0) {
        return twoDigits(seconds) + "." + std::to_string(tenths);
    }
    return twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::string shotClockText(int seconds, int tenths)
{
    // 4.9 s shows as "4.9", but 5.0 s shows as "05".
    if (seconds < 5) {
        return std::to_string(seconds) + "." + std::to_string(tenths);
    }
    return twoDigits(seconds);
}

// A zero state would stay zero for good in the xorshift, so seed 0 is replaced by 1.
Game::Game(GameOptions options) : options_(options), state_(options.seed != 0 ? options.seed : 1)
{
    checkRange(options_.startMinutes, 0, 99, "start minutes");
    checkRange(options_.startSeconds, 0, 59, "start seconds");
    checkRange(options_.stepTenths, 1, 600, "step");
    gameTenths_ = (options_.startMinutes * 60 + options_.startSeconds) * 10;
    if (gameTenths_ == 0) {
        throw std::out_of_range("start time must not be 00:00");
    }
    // Both odds are divisors in advance(), so 0 must not get through; unrecognisedEvery may be 0
    // because tick() tests for that before dividing.
    if (options_.resetOneIn < 1 || options_.offAfterResetOneIn < 1 || options_.unrecognisedEvery < 0) {
        throw std::out_of_range("game odds must be positive");
    }
}

std::uint32_t Game::random()
{
    // xorshift32: the same sequence on every platform, unlike the standard distributions.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Stores the texts as they stand now, so the caller must update clock_ or clock24_ before pushing
// the frame that changes them.
void Game::push(std::vector<GameFrame>& out, Frame frame)
{
    out.push_back({std::move(frame), clock_, clock24_});
}

std::vector<GameFrame> Game::tick()
{
    std::vector<GameFrame> out;
    const int second = gameTenths_ / 10;
    // From one minute up, a frame goes out only when the whole second changes: at step 1, 6000 and
    // 5999 tenths send one each, then 5998 to 5990 send none.
    if (gameTenths_ < 600 || second != lastGameSecond_) {
        const int minutes = second / 60, seconds = second % 60, tenths = gameTenths_ % 10;
        clock_ = gameClockText(minutes, seconds, tenths);
        push(out, gameClockFrame(minutes, seconds, tenths));
        lastGameSecond_ = second;
    }
    if (shotOn_) {
        clock24_ = shotClockText(shotTenths_ / 10, shotTenths_ % 10);
        push(out, shotClockFrame(shotTenths_ / 10, shotTenths_ % 10));
    } else if (!shotOffSent_) {
        clock24_.clear();
        push(out, shotClockOffFrame());
        shotOffSent_ = true;
    } else {
        clock24_.clear();
        push(out, blankShotClockFrame());
    }
    // With 23, this first holds when ticks_ is 22, on the 23rd tick. The extra frame leaves both
    // texts unchanged.
    if (options_.unrecognisedEvery > 0 && ticks_ % options_.unrecognisedEvery == options_.unrecognisedEvery - 1) {
        const auto& frames = unrecognisedFrames();
        push(out, frames[unrecognisedNext_++ % frames.size()]);
    }
    advance();
    return out;
}

void Game::advance()
{
    ++ticks_;
    const int step = options_.stepTenths;
    if (gameTenths_ == 0) { // the period is over: the next one starts
        gameTenths_ = (options_.startMinutes * 60 + options_.startSeconds) * 10;
        // No real second is -1, so the new period's first game clock frame is sent whatever the
        // start time.
        lastGameSecond_ = -1;
        shotOn_ = true;
        shotTenths_ = 240;
        offTicks_ = 0;
    } else {
        gameTenths_ = std::max(0, gameTenths_ - step);
    }

    // Clearing shotOffSent_ makes the next tick send one off frame, with blank frames after it. A
    // count of 20 gives one off and 19 blank frames before the countdown ends.
    auto switchOff = [&](int ticks) {
        shotOn_ = false;
        shotOffSent_ = false;
        offTicks_ = ticks;
    };
    if (shotOn_) {
        bool reset = false;
        if (shotTenths_ == 0) {
            reset = true; // a violation: the clock showed 0.0 and starts again
        } else {
            shotTenths_ = std::max(0, shotTenths_ - step);
            // The draws follow a fixed order: adding, removing or moving a call to random()
            // changes the game that a seed plays.
            reset = random() % static_cast<std::uint32_t>(options_.resetOneIn) == 0;
        }
        if (reset) {
            shotTenths_ = random() % 3 == 0 ? 140 : 240;
            if (random() % static_cast<std::uint32_t>(options_.offAfterResetOneIn) == 0) {
                switchOff(20 + static_cast<int>(random() % 40));
            }
        }
    } else if (offTicks_ > 0 && --offTicks_ == 0 && gameTenths_ > 240) {
        // Reached only with more than 24.0 s left. Otherwise offTicks_ has already dropped to 0,
        // which bars this branch, and the clock stays off until the next period.
        shotOn_ = true;
        shotTenths_ = 240;
    }
    // Less game time left than shot time: the shot clock goes off for the rest of the period.
    if (shotOn_ && gameTenths_ < shotTenths_) {
        switchOff(0);
    }
}

GameFrame Game::next()
{
    // Each tick() pushes a shot clock frame, so one refill is enough to end the loop.
    while (pendingAt_ >= pending_.size()) {
        pending_ = tick();
        pendingAt_ = 0;
    }
    return std::move(pending_[pendingAt_++]);
}

std::vector<GameFrame> Game::take(std::size_t count)
{
    std::vector<GameFrame> frames;
    frames.reserve(count);
    while (frames.size() < count) {
        frames.push_back(next());
    }
    return frames;
}

} // namespace tarvosk::emulator
