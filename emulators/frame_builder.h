#pragma once
// Builds scoreboard frames in the controller's layouts, and a running game made of them.
// Byte k of a frame is the program's token k; clock values are packed BCD (59 s is the byte 0x59).
// Only the last byte of a frame is 0x0D: the program cuts frames at every 0x0D.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvosk::emulator {

using Frame = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kFrameEnd = 0x0D;
inline constexpr std::uint8_t kBlank = 0x91; // the controller's "no value" byte

// 0..99 as packed BCD; std::out_of_range otherwise.
std::uint8_t bcd(int value);

// 13 bytes: C1-03, minutes at byte 9, seconds at 10, tenths at 11.
Frame gameClockFrame(int minutes, int seconds, int tenths);
// 11 bytes: C1-45, seconds at byte 8, tenths at 9. Seconds above 24 read as "off" by position.
Frame shotClockFrame(int seconds, int tenths);
// 11 bytes: a shot-clock frame whose seconds byte is 0x91, an empty shot clock.
Frame blankShotClockFrame();
// 10 bytes: C1-45 with 0x91 at bytes 8 and 9, so both the pattern and the position rule see "off".
Frame shotClockOffFrame();
// Frames neither classification may take: other C1 codes, no C1, frames shorter than 10 bytes.
const std::vector<Frame>& unrecognisedFrames();

// The frame as the program's sequence buffer holds it: "-" and the upper-case hex pair per byte.
std::string frameText(const Frame& frame);
// All frames back to back.
std::vector<std::uint8_t> concat(const std::vector<Frame>& frames);

// The texts the program shows for a decoded frame.
// Game clock: "MM:SS", or "SS.t" when the minutes are 0.
std::string gameClockText(int minutes, int seconds, int tenths);
// Shot clock: "SS", or "S.t" below 5 seconds.
std::string shotClockText(int seconds, int tenths);

// One frame of the game and the two clock texts the program holds once it has handled it.
struct GameFrame {
    Frame bytes;
    std::string clock, clock24;
};

struct GameOptions {
    int startMinutes = 10;
    int startSeconds = 0;
    int stepTenths = 1;         // game time per tick, in tenths of a second (a tick is 100 ms of play at 1)
    std::uint32_t seed = 20240; // the same seed plays the same game
    int unrecognisedEvery = 23; // ticks between unrecognised frames; 0 for none
    int resetOneIn = 90;        // per tick, one chance in this many that the shot clock is reset early
    int offAfterResetOneIn = 4; // one reset in this many switches the shot clock off for a while
};

// A running game: each tick yields its frames, in the order the controller sends them.
// Game-clock frames come once a second, every tick in the last minute; a shot-clock frame comes every
// tick; the shot clock is reset now and then, sometimes switched off after a reset, and switched off
// when the game clock has less time left than it. When a period ends the next one starts.
class Game {
  public:
    explicit Game(GameOptions options = {});

    std::vector<GameFrame> tick();
    // The next frame of the stream, ticking as needed. Use either tick() or next()/take() on one game.
    GameFrame next();
    std::vector<GameFrame> take(std::size_t count);

    // Ticks played so far.
    long ticks() const { return ticks_; }

  private:
    std::uint32_t random();
    void advance();
    void push(std::vector<GameFrame>& out, Frame frame);

    GameOptions options_;
    int gameTenths_;
    int shotTenths_ = 240;
    bool shotOn_ = true;
    bool shotOffSent_ = false;
    int offTicks_ = 0;
    int lastGameSecond_ = -1;
    long ticks_ = 0;
    std::size_t unrecognisedNext_ = 0;
    std::uint32_t state_;
    std::string clock_, clock24_;
    std::vector<GameFrame> pending_;
    std::size_t pendingAt_ = 0;
};

} // namespace tarvosk::emulator
