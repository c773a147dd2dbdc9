/*
 * Sets a terminal line to raw mode and gives it a speed in one of two ways. A baud rate in the
 * termios table goes out with the other settings in a single tcsetattr(); another rate is set by
 * setArbitrarySpeed() afterwards, on a line that is already raw.
 */
#include "emulators/line_speed.h"

#include <cerrno>
#include <cstring>
#include <termios.h>

namespace tarvosk::emulator {

// In its own file: the kernel's termios2 header cannot share a file with <termios.h>.
bool setArbitrarySpeed(int fd, unsigned baud);

namespace {

// B0 marks a rate that is not in the table. It must not reach the line as a speed, since termios
// takes it as a request to hang up.
speed_t fixedSpeed(unsigned baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

bool setRawLine(int fd, unsigned baud, std::string& error)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error = std::string("cannot read line settings: ") + std::strerror(errno);
        return false;
    }
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | CRTSCTS);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    const speed_t fixed = fixedSpeed(baud);
    if (fixed != B0) {
        cfsetispeed(&t, fixed);
        cfsetospeed(&t, fixed);
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = std::string("cannot set line settings: ") + std::strerror(errno);
        return false;
    }
    if (fixed == B0 && !setArbitrarySpeed(fd, baud)) {
        error = "speed " + std::to_string(baud) + " refused: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace tarvosk::emulator
