#pragma once
// Puts a terminal line into raw 8-bit mode (one stop bit, no flow control) at the given speed.
#include <string>

namespace tarvosk::emulator {

// False with a reason in error when the line or the speed is refused. Speeds without a fixed
// termios setting (14400, 28800) are set as arbitrary rates where the system allows it.
bool setRawLine(int fd, unsigned baud, std::string& error);

} // namespace tarvosk::emulator
