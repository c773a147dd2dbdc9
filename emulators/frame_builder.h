#pragma once
// Builds scoreboard frames in the controller's layouts.
#include <cstdint>
#include <vector>

namespace tarvosk::emulator {
} // namespace tarvosk::emulator
