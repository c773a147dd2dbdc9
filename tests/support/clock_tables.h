#pragma once
// The simulated clocks as the operator should see them, tick by tick, written out independently of the
// code under test so that the two can be compared.
#include <string>
#include <vector>

namespace tarvosk::test {

inline std::string padded(int n)
{
    return std::string(n < 10 ? 1 : 0, '0').append(std::to_string(n));
}

// The game clock from the start: 09:59 down to 01:01 (no seconds 00), then 10:01.
inline std::vector<std::string> gameClockCycle()
{
    std::vector<std::string> out;
    for (int m = 9; m >= 1; --m) {
        for (int s = 59; s >= 1; --s) {
            out.push_back(padded(m) + ":" + padded(s));
        }
    }
    out.push_back("10:01");
    return out;
}

// One shot-clock cycle: leading "24"s, 23 .. 05 nine ticks each, 4.9 .. 1.1 (no x.0), then 0.9.
inline std::vector<std::string> shotClockCycle(int leading24)
{
    std::vector<std::string> out(static_cast<std::size_t>(leading24), "24");
    for (int s = 23; s >= 5; --s) {
        out.insert(out.end(), 9, padded(s));
    }
    for (int s = 4; s >= 1; --s) {
        for (int t = 9; t >= 1; --t) {
            out.push_back(std::to_string(s) + "." + std::to_string(t));
        }
    }
    out.push_back("0.9");
    return out;
}

} // namespace tarvosk::test
