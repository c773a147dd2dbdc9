#pragma once
// Qt-free logic of the operator tools: the simulator steps, the clock texts they make, the test-data
// countdown and the log separator. Counters are 16-bit, as in the window's shared state.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvosk::tools {

// The line that opens every block of the log file: 49 "-".
inline constexpr std::string_view kLogSeparator = "-------------------------------------------------";

// n as at least two digits with a leading zero ("07", "24"); a negative n keeps its sign ("-01").
std::string twoDigits(int n);

// Minutes and seconds as "mm:ss", two digits each: the game-clock text of the simulator and of Test Data.
std::string minuteSecondText(int minute, int second);

// Seconds and tenths as single digits joined by a point ("4.7"): the shot clock below 5 seconds.
std::string secondTenthText(int sec, int tenth);

// The shot-clock text of the simulator: two-digit seconds, below 5 seconds "s.t" with single digits.
std::string shotClockText(int16_t sec, int16_t tenth);

// One game-clock tick on the simulator's counters; returns the new game-clock text.
// Never yields seconds 00 or minutes 00: 01:01 is followed by 10:01, then 09:59.
std::string stepGameClock(int16_t& min, int16_t& sec);

// One shot-clock tick on the simulator's counters; returns the new shot-clock text.
// The counters go back to 24 and 9 in the tick that shows 0.9, after its text was made.
std::string stepShotClock(int16_t& sec, int16_t& tenth);

// The next Test Data shot-clock value: "" gives "24", otherwise one less as two digits, below 0 "24".
// A value that is not a whole number raises RunError 13 (type mismatch).
std::string nextTest24(std::string_view current);

} // namespace tarvosk::tools
