// Arbitrary line speeds through the kernel's termios2 interface.
#if defined(__linux__)
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

namespace tarvosk::emulator {

// Starts from the line's current settings, so the raw mode set earlier stays. BOTHER makes the
// kernel take the rate from c_ispeed and c_ospeed; IBSHIFT shifts the flag to the input speed
// bits.
bool setArbitrarySpeed(int fd, unsigned baud)
{
#if defined(__linux__) && defined(BOTHER)
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return false;
    }
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &t) == 0;
#else
    (void)fd;
    (void)baud;
    return false;
#endif
}

} // namespace tarvosk::emulator
