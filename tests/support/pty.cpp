/*
 * Opens a pseudo-terminal pair in raw mode and feeds bytes to its master end; a slave descriptor
 * is held beside it until the destructor, while closeMaster may end the master earlier.
 */
#include "support/pty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace tarvosk::test {

Pty::Pty()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error(std::string("no pty: ") + std::strerror(errno));
    }
    slave_ = ptsname(master_);
    keepSlave_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    if (keepSlave_ >= 0 && tcgetattr(keepSlave_, &t) == 0) {
        // Without raw mode the terminal's default settings would turn each 0x0D into 0x0A on
        // input.
        cfmakeraw(&t);
        tcsetattr(keepSlave_, TCSANOW, &t);
    }
}

Pty::~Pty()
{
    closeMaster();
    if (keepSlave_ >= 0) {
        ::close(keepSlave_);
    }
}

void Pty::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
        }
        // A write may take only some of the bytes; the next round sends the rest.
        done += static_cast<std::size_t>(n);
    }
}

void Pty::write(const std::string& bytes)
{
    write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void Pty::closeMaster()
{
    if (master_ >= 0) {
        ::close(master_);
        // Marks it closed, so the destructor's call does nothing.
        master_ = -1;
    }
}

} // namespace tarvosk::test
