// tarvosk-scoreboard: plays a running basketball game as controller frames on a serial line.
// Without --device it creates a pseudo-terminal and prints "pty <slave path>" as its first line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "emulators/frame_builder.h"
#include "emulators/line_speed.h"

namespace {

using tarvosk::emulator::Frame;
using tarvosk::emulator::Game;
using tarvosk::emulator::GameOptions;

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
    stopRequested = 1;
}

struct Options {
    std::string device; // empty: our own pty
    unsigned baud = 19200;
    double rate = 10; // ticks per real second; a tick is 100 ms of play
    long count = -1;  // frames to send; negative: no limit
    double seconds = -1;
    GameOptions game;
};

void usage(std::FILE* to)
{
    std::fputs("usage: tarvosk-scoreboard [--device PATH] [--baud N] [--rate HZ | --speedup X]\n"
               "                          [--count N] [--seconds N] [--start MM:SS] [--seed N]\n"
               "  --device PATH  write to this serial device (default: a new pty, its path on stdout)\n"
               "  --baud N       line speed (default 19200)\n"
               "  --rate HZ      ticks per second; each tick is a tenth of a second of play (default 10)\n"
               "  --speedup X    play X times faster than real time (the same as --rate 10*X)\n"
               "  --count N      stop after N frames\n"
               "  --seconds N    stop after N seconds\n"
               "  --start MM:SS  game clock at the start of each period (default 10:00)\n"
               "  --seed N       another game (default 20240)\n",
               to);
}

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

bool parseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tarvosk-scoreboard: %s needs a value\n", arg.c_str());
            return false;
        }
        const char* value = argv[++i];
        double number = 0;
        const bool isNumber = parseNumber(value, number);
        if (arg == "--device") {
            o.device = value;
        } else if (arg == "--baud" && isNumber && number >= 50 && number <= 4000000) {
            o.baud = static_cast<unsigned>(number);
        } else if (arg == "--rate" && isNumber && number > 0 && number <= 100000) {
            o.rate = number;
        } else if (arg == "--speedup" && isNumber && number > 0 && number <= 10000) {
            o.rate = 10 * number;
        } else if (arg == "--count" && isNumber && number >= 0) {
            o.count = static_cast<long>(number);
        } else if (arg == "--seconds" && isNumber && number >= 0) {
            o.seconds = number;
        } else if (arg == "--seed" && isNumber && number >= 0) {
            o.game.seed = static_cast<std::uint32_t>(number);
        } else if (arg == "--start") {
            int minutes = 0, seconds = 0;
            char tail = 0;
            if (std::sscanf(value, "%d:%d%c", &minutes, &seconds, &tail) != 2 || minutes < 0 || minutes > 99 ||
                seconds < 0 || seconds > 59 || (minutes == 0 && seconds == 0)) {
                std::fprintf(stderr, "tarvosk-scoreboard: --start wants MM:SS, not %s\n", value);
                return false;
            }
            o.game.startMinutes = minutes;
            o.game.startSeconds = seconds;
        } else {
            std::fprintf(stderr, "tarvosk-scoreboard: bad option %s %s\n", arg.c_str(), value);
            return false;
        }
    }
    return true;
}

// The line we write to, and for our own pty the slave side that we hold open.
struct Line {
    int out = -1;
    int slave = -1; // pty only: kept open so that the line exists before and between the program's opens
    bool pty = false;
};

bool openLine(const Options& o, Line& line)
{
    std::string error;
    if (!o.device.empty()) {
        // Non-blocking open so that a line without carrier does not hang us; writes block again afterwards.
        line.out = ::open(o.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (line.out < 0) {
            std::fprintf(stderr, "tarvosk-scoreboard: cannot open %s: %s\n", o.device.c_str(), std::strerror(errno));
            return false;
        }
        ::fcntl(line.out, F_SETFL, ::fcntl(line.out, F_GETFL) & ~O_NONBLOCK);
        if (!tarvosk::emulator::setRawLine(line.out, o.baud, error)) {
            std::fprintf(stderr, "tarvosk-scoreboard: %s: %s\n", o.device.c_str(), error.c_str());
            return false;
        }
        return true;
    }
    line.pty = true;
    line.out = posix_openpt(O_RDWR | O_NOCTTY);
    if (line.out < 0 || grantpt(line.out) != 0 || unlockpt(line.out) != 0) {
        std::fprintf(stderr, "tarvosk-scoreboard: no pty: %s\n", std::strerror(errno));
        return false;
    }
    const char* name = ptsname(line.out);
    if (name == nullptr) {
        std::fprintf(stderr, "tarvosk-scoreboard: no pty name: %s\n", std::strerror(errno));
        return false;
    }
    const std::string slavePath = name;
    line.slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (line.slave < 0 || !tarvosk::emulator::setRawLine(line.slave, o.baud, error)) {
        std::fprintf(stderr, "tarvosk-scoreboard: %s: %s\n", slavePath.c_str(),
                     error.empty() ? std::strerror(errno) : error.c_str());
        return false;
    }
    // A pty does not pace itself; a full buffer means nobody reads, and a real line would lose the bytes.
    ::fcntl(line.out, F_SETFL, ::fcntl(line.out, F_GETFL) | O_NONBLOCK);
    std::printf("pty %s\n", slavePath.c_str());
    std::fflush(stdout);
    return true;
}

// What a real line does when nobody listens: the bytes are gone. Without this the program would get a
// burst of stale frames when it opens the port.
void dropUnread(const Line& line)
{
    int waiting = 0;
    if (line.slave >= 0 && ::ioctl(line.slave, FIONREAD, &waiting) == 0 && waiting > 2048) {
        tcflush(line.slave, TCIFLUSH);
    }
    char sink[256];
    while (::read(line.out, sink, sizeof sink) > 0) { // anything written to the slave side: not ours to keep
    }
}

// False when the line is gone for good.
bool writeFrame(const Line& line, const Frame& frame)
{
    std::size_t done = 0;
    bool flushed = false;
    while (done < frame.size() && !stopRequested) {
        const ssize_t n = ::write(line.out, frame.data() + done, frame.size() - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN && line.pty && !flushed) {
            tcflush(line.slave, TCIFLUSH);
            flushed = true;
            continue;
        }
        if (errno == EAGAIN) {
            return true; // dropped, as on a line nobody reads
        }
        std::fprintf(stderr, "tarvosk-scoreboard: write: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

double secondsSince(const timespec& start);

void waitUntilRead(const Line& line)
{
    // Bytes written to the master reach the slave's queue a moment later, so an empty queue counts only
    // when it is seen empty twice, some milliseconds apart.
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int emptySeen = 0;
    while (!stopRequested && emptySeen < 2 && secondsSince(start) < 2) {
        const timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
        int waiting = 0;
        if (::ioctl(line.slave, FIONREAD, &waiting) != 0) {
            return;
        }
        emptySeen = waiting == 0 ? emptySeen + 1 : 0;
    }
}

timespec addNanos(timespec t, long long nanos)
{
    const long long total = static_cast<long long>(t.tv_nsec) + nanos;
    t.tv_sec += static_cast<time_t>(total / 1000000000LL);
    t.tv_nsec = static_cast<long>(total % 1000000000LL);
    return t;
}

double secondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArgs(argc, argv, options)) {
        usage(stderr);
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocking write or sleep returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Line line;
    if (!openLine(options, line)) {
        return 1;
    }
    Game game(options.game);
    const long long period = static_cast<long long>(1e9 / options.rate);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    timespec due = start;
    long sent = 0;
    int status = 0;
    while (!stopRequested && (options.count < 0 || sent < options.count)) {
        if (options.seconds >= 0 && secondsSince(start) >= options.seconds) {
            break;
        }
        if (line.pty) {
            dropUnread(line);
        }
        for (const auto& f : game.tick()) {
            if (options.count >= 0 && sent >= options.count) {
                break;
            }
            if (!writeFrame(line, f.bytes)) {
                status = 1;
                stopRequested = 1;
                break;
            }
            ++sent;
        }
        if (options.count >= 0 && sent >= options.count) {
            break;
        }
        due = addNanos(due, period);
        while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
    }
    if (!line.pty) {
        tcdrain(line.out); // let the last frame leave the wire
    } else if (status == 0) {
        waitUntilRead(line); // closing the master would hang the line up with our last frames unread
    }
    std::fprintf(stderr, "tarvosk-scoreboard: %ld frames in %ld ticks\n", sent, game.ticks());
    if (line.slave >= 0) {
        ::close(line.slave);
    }
    ::close(line.out);
    return status;
}
