/*
 * Makes the clock texts and steps the simulator's counters. The step functions change the caller's
 * counters in place and return the text to show, built by the formatting functions above them.
 */
#include "tools/tools_core.h"

#include "platform/run_error.h"

#include <charconv>

namespace tarvosk::tools {

std::string twoDigits(int n)
{
    const bool negative = n < 0;
    const long magnitude = negative ? -static_cast<long>(n) : n;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) {
        digits.insert(0, 1, '0');
    }
    return negative ? "-" + digits : digits;
}

std::string minuteSecondText(int minute, int second)
{
    return twoDigits(minute) + ":" + twoDigits(second);
}

std::string secondTenthText(int sec, int tenth)
{
    return std::to_string(sec) + "." + std::to_string(tenth);
}

std::string shotClockText(int16_t sec, int16_t tenth)
{
    if (sec < 5) {
        return secondTenthText(sec, tenth);
    }
    return twoDigits(sec);
}

std::string stepGameClock(int16_t& min, int16_t& sec)
{
    sec = static_cast<int16_t>(sec - 1);
    if (sec == 0) {
        min = static_cast<int16_t>(min - 1);
        sec = 59;
    }
    // Checked after the borrow, so 01:01 passes through 00:59 inside this call and comes out as
    // 10:01.
    if (min == 0) {
        min = 10;
        sec = 1;
    }
    return minuteSecondText(min, sec);
}

std::string stepShotClock(int16_t& sec, int16_t& tenth)
{
    tenth = static_cast<int16_t>(tenth - 1);
    // Tenths run from 9 to 1: 5 and 1 become 4 and 9, shown as "4.9".
    if (tenth == 0) {
        sec = static_cast<int16_t>(sec - 1);
        tenth = 9;
    }
    std::string text = shotClockText(sec, tenth);
    if (sec == 0) {
        sec = 24;
        tenth = 9;
    }
    return text;
}

std::string nextTest24(std::string_view current)
{
    if (current.empty()) {
        return "24";
    }
    int16_t value = 0;
    const char* end = current.data() + current.size();
    const auto [ptr, ec] = std::from_chars(current.data(), end, value);
    // The second test rejects trailing characters such as "12a"; the first catches missing digits
    // and values beyond 16 bits.
    if (ec != std::errc{} || ptr != end) {
        throw RunError(errTypeMismatch, "Type mismatch: '" + std::string(current) + "'");
    }
    const int next = value - 1;
    return next < 0 ? "24" : twoDigits(next);
}

} // namespace tarvosk::tools
