// End-to-end latency of the live path: from the pty write of a frame's last byte to the arrival of the
// frame's AMCP line at a listener on 127.0.0.1, through the real window (offscreen) with the example FT
// file. Every frame changes a clock text, so every frame sends a line. The listener runs on its own
// thread and stamps lines with the same monotonic clock as the writer.
//   tarvosk_e2e_latency [FRAMES]     default 2000 (at least 1000)
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/live_window.h"
#include "emulators/frame_builder.h"
#include "output/output_core.h"

namespace {

using namespace tarvosk;
namespace em = tarvosk::emulator;
using Clock = std::chrono::steady_clock;

// A graphics server stand-in: one connection, every CR LF line stamped on arrival.
class Listener {
  public:
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            bench::fail("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Listener()
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (peer_ >= 0) {
            ::shutdown(peer_, SHUT_RDWR);
        }
        thread_.join();
        ::close(fd_);
        if (peer_ >= 0) {
            ::close(peer_);
        }
    }

    quint16 port() const { return port_; }

    // Waits until at least count lines have arrived; false on timeout.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
    }
    std::vector<std::pair<std::string, Clock::time_point>> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void run()
    {
        peer_ = ::accept(fd_, nullptr, nullptr);
        if (peer_ < 0) {
            return;
        }
        std::string pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
            const Clock::time_point now = Clock::now();
            if (n <= 0) {
                return;
            }
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t start = 0, end;
            std::lock_guard lock(mutex_);
            while ((end = pending.find("\r\n", start)) != std::string::npos) {
                lines_.emplace_back(pending.substr(start, end - start), now);
                start = end + 2;
            }
            pending.erase(0, start);
            arrived_.notify_all();
        }
    }

    int fd_ = -1;
    int peer_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::pair<std::string, Clock::time_point>> lines_;
};

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const long requested = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    const std::size_t measured = static_cast<std::size_t>(std::max(1000L, requested));
    constexpr std::size_t kWarmUp = 50;

    // Frames from the game that each change a clock text, so that each sends one line.
    struct Item {
        em::Frame frame;
        std::string line;
    };
    QFile file(QString::fromUtf8(bench::kExampleFile));
    if (!file.open(QIODevice::ReadOnly)) {
        bench::fail("examples/clock-command.txt is missing");
    }
    const QByteArray fileBytes = file.readAll();
    const std::string templ =
        output::firstLine(std::string_view(fileBytes.constData(), static_cast<std::size_t>(fileBytes.size())));
    std::vector<Item> items;
    em::GameOptions options;
    options.startMinutes = 1;
    options.startSeconds = 30;
    em::Game game(options);
    std::string clock, clock24;
    while (items.size() < kWarmUp + measured) {
        em::GameFrame f = game.next();
        if (f.clock != clock || f.clock24 != clock24) {
            clock = f.clock;
            clock24 = f.clock24;
            std::string line = output::expandTemplate(templ, clock, clock24);
            line.resize(line.size() - 2); // the listener strips CR LF
            items.push_back({std::move(f.bytes), std::move(line)});
        }
    }

    Listener listener;
    bench::LiveWindow live(listener.port(), false);

    std::vector<Clock::time_point> sent(items.size());
    std::atomic<int> failures{0};
    std::thread writer([&] {
        const int master = live.pty.masterFd();
        auto writeAll = [&](const std::uint8_t* p, std::size_t n) {
            while (n > 0) {
                const ssize_t w = ::write(master, p, n);
                if (w > 0) {
                    p += w;
                    n -= static_cast<std::size_t>(w);
                } else {
                    std::this_thread::yield();
                }
            }
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const em::Frame& f = items[i].frame;
            // Everything but the frame end first, as it would have come over the wire already.
            writeAll(f.data(), f.size() - 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            sent[i] = Clock::now();
            writeAll(&f.back(), 1);
            if (!listener.waitForLines(i + 1, std::chrono::seconds(2))) {
                ++failures;
                break;
            }
            // The next frame follows after a pause, as frames follow each other on the line.
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    writer.join();

    const auto lines = listener.lines();
    if (failures > 0 || lines.size() < items.size()) {
        std::fprintf(stderr, "e2e latency: only %zu of %zu lines arrived\n", lines.size(), items.size());
        return 1;
    }
    std::vector<double> latency;
    std::size_t wrong = 0;
    for (std::size_t i = kWarmUp; i < items.size(); ++i) {
        wrong += lines[i].first != items[i].line;
        latency.push_back(micros(lines[i].second - sent[i]));
    }
    if (wrong > 0 || lines.size() != items.size()) {
        std::fprintf(stderr, "e2e latency: %zu lines differ from the expected ones, %zu extra\n", wrong,
                     lines.size() - items.size());
        return 1;
    }
    double sum = 0;
    for (const double l : latency) {
        sum += l;
    }
    const double wire13 = 13 * 10 / 19200.0 * 1e6; // 13 bytes of 10 bits at 19200 baud
    std::printf("e2e latency, pty write of the frame end -> AMCP line at the listener, %zu frames:\n", latency.size());
    std::printf("  p50 %.0f us   p99 %.0f us   max %.0f us   mean %.0f us\n", percentile(latency, 50),
                percentile(latency, 99), percentile(latency, 100), sum / static_cast<double>(latency.size()));
    std::printf("  wire time of a 13-byte frame at 19200 baud: %.0f us (p99 is %.1f%% of it)\n", wire13,
                100.0 * percentile(latency, 99) / wire13);
    std::printf("  goal p99 < 1000 us: %s\n", percentile(latency, 99) < 1000 ? "met" : "NOT met");
    return 0;
}
