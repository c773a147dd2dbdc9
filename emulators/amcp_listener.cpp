// tarvosk-amcp-listener: stands in for the graphics server on 127.0.0.1. It prints every received
// command line with a time stamp and answers it the way the server does, so that the program's
// draining of replies is exercised too.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onStopSignal(int)
{
    stopRequested = 1;
}

constexpr std::size_t kMaxLine = 1 << 20; // a peer that never ends its line does not eat our memory

struct Client {
    int fd;
    int id;
    std::string pending;
};

std::string stamp()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06ld", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(tv.tv_usec));
    return text;
}

// Control characters and bytes above 0x7E shown as \xNN, so a line prints as one line.
std::string printable(const std::string& line)
{
    std::string out;
    for (const unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The server answers CG commands with 202 and anything it does not know with 400.
const char* replyFor(const std::string& line)
{
    const bool cg = line.size() >= 2 && (line[0] == 'C' || line[0] == 'c') && (line[1] == 'G' || line[1] == 'g') &&
                    (line.size() == 2 || line[2] == ' ');
    return cg ? "202 CG OK\r\n" : "400 ERROR\r\n";
}

void reply(const Client& c, const char* text)
{
    // A peer that does not read its replies loses them rather than stalling the others.
    (void)::send(c.fd, text, std::strlen(text), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Takes every complete line out of the client's buffer; false when the connection is to be dropped.
bool handleInput(Client& c)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = c.pending.find("\r\n", start);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = c.pending.substr(start, end - start);
        std::printf("%s #%d %s\n", stamp().c_str(), c.id, printable(line).c_str());
        reply(c, replyFor(line));
        start = end + 2;
    }
    c.pending.erase(0, start);
    if (c.pending.size() > kMaxLine) {
        std::printf("%s #%d line longer than %zu bytes without CR LF; connection dropped\n", stamp().c_str(), c.id,
                    kMaxLine);
        return false;
    }
    return true;
}

void usage(std::FILE* to)
{
    std::fputs("usage: tarvosk-amcp-listener [--port N]\n"
               "  --port N  TCP port on 127.0.0.1 (default 5250; 0 picks a free one)\n"
               "Prints \"listening 127.0.0.1:PORT\", then each received line with a time stamp.\n",
               to);
}

} // namespace

int main(int argc, char** argv)
{
    long port = 5250;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        char* end = nullptr;
        if (arg == "--port" && i + 1 < argc) {
            port = std::strtol(argv[++i], &end, 10);
            if (*argv[i] != '\0' && *end == '\0' && port >= 0 && port <= 65535) {
                continue;
            }
        }
        std::fprintf(stderr, "tarvosk-amcp-listener: bad option %s\n", arg.c_str());
        usage(stderr);
        return 2;
    }

    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only: this is a bench peer
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 8) != 0) {
        std::fprintf(stderr, "tarvosk-amcp-listener: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // a line as soon as it is complete, also into a pipe
    std::printf("listening 127.0.0.1:%u\n", ntohs(addr.sin_port));

    std::vector<Client> clients;
    int nextId = 1;
    while (!stopRequested) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Client& c : clients) {
            fds.push_back({c.fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "tarvosk-amcp-listener: poll: %s\n", std::strerror(errno));
            break;
        }
        // Clients first: the vector may grow below, and fds[i + 1] belongs to clients[i].
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (fds[i + 1].revents == 0) {
                continue;
            }
            Client& c = clients[i];
            char buf[4096];
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            bool keep = n > 0;
            if (keep) {
                c.pending.append(buf, static_cast<std::size_t>(n));
                keep = handleInput(c);
            }
            if (!keep) {
                if (!c.pending.empty()) {
                    std::printf("%s #%d unterminated: %s\n", stamp().c_str(), c.id, printable(c.pending).c_str());
                }
                std::printf("%s #%d closed\n", stamp().c_str(), c.id);
                ::close(c.fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[0].revents & POLLIN) {
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_CLOEXEC);
            if (fd >= 0) {
                char host[INET_ADDRSTRLEN] = "?";
                ::inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
                clients.push_back({fd, nextId++, {}});
                std::printf("%s #%d connected from %s:%u\n", stamp().c_str(), clients.back().id, host,
                            ntohs(peer.sin_port));
            }
        }
    }
    for (const Client& c : clients) {
        ::close(c.fd);
    }
    ::close(listener);
    return 0;
}
