// The per-byte and per-frame work of the live path on a realistic stream from the frame builder:
// hex tokens and frame cut, token split, classification (patterns and positions), decoding, the
// dispatch decision and the template expansion; then the same stream through the real window.
// Rates are reported as bytes/s, frames/s and "x2880": how many times the fastest line the program
// offers (28800 baud, 2880 bytes/s) the path could keep up with.
#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/live_window.h"
#include "emulators/frame_builder.h"
#include "output/output_core.h"
#include "serial/serial_core.h"

namespace {

using namespace tarvosk;
namespace em = tarvosk::emulator;

constexpr double kFastestLine = 2880.0; // bytes per second at 28800 baud, 10 bits a byte

// The start-up pattern texts.
constexpr const char* kPatternClock = "-??-??-??-C1-03-??-??-??-??-??-??-??-0D";
constexpr const char* kPattern24 = "-??-??-??-C1-45-??-??-??-??-??-0D";
constexpr const char* kPattern24Off = "-??-??-??-C1-45-??-??-??-91-0D";

// A game from 02:00: a minute of whole seconds, then the last minute in tenths, shot clock throughout.
struct Stream {
    std::vector<em::Frame> frames;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> texts;                        // each frame as the sequence buffer holds it
    std::vector<std::vector<std::string_view>> tokenLists; // and split
};

const Stream& stream()
{
    static const Stream s = [] {
        Stream out;
        em::GameOptions options;
        options.startMinutes = 2;
        options.startSeconds = 0;
        for (auto& f : em::Game(options).take(4000)) {
            out.frames.push_back(f.bytes);
        }
        out.bytes = em::concat(out.frames);
        for (const auto& f : out.frames) {
            out.texts.push_back(em::frameText(f));
        }
        for (const auto& t : out.texts) {
            out.tokenLists.push_back(serial::splitTokens(t));
        }
        return out;
    }();
    return s;
}

std::string exampleTemplate()
{
    QFile file(QString::fromUtf8(bench::kExampleFile));
    if (!file.open(QIODevice::ReadOnly)) {
        bench::fail("examples/clock-command.txt is missing");
    }
    const QByteArray bytes = file.readAll();
    return output::firstLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// bytes/s, frames/s and "x2880", the ratio to the fastest line. The ratio is a plain number, so the loop
// is timed here (from started) rather than by the library, which would print it as a rate per second.
void rates(benchmark::State& state, std::size_t bytes, std::size_t frames,
           std::chrono::steady_clock::time_point started)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["frames/s"] =
        benchmark::Counter(iterations * static_cast<double>(frames), benchmark::Counter::kIsRate);
    if (seconds > 0) {
        state.counters["x2880"] = iterations * static_cast<double>(bytes) / seconds / kFastestLine;
    }
}

// The frame handling and dispatch as the window runs them, on plain state and without History.
struct CorePath {
    // 0 positions, 1 patterns through likeMatch (parsed every frame), 2 patterns parsed once as the window
    // keeps them while a pattern box is unchanged.
    explicit CorePath(int mode) : usePattern(mode != 0), parseEachFrame(mode == 1) {}

    bool usePattern, parseEachFrame;
    const serial::Pattern clockPattern{kPatternClock}, pattern24{kPattern24}, pattern24Off{kPattern24Off};
    bool resend = true;
    std::string templ = exampleTemplate();
    std::string sequence, clock, clock24, clockSent, clock24Sent;
    std::int16_t sameCount = 0;
    std::vector<std::string_view> tokens;
    std::size_t linesOut = 0, bytesOut = 0;

    void byte(std::uint8_t b)
    {
        serial::appendToken(sequence, b);
        if (sequence.compare(sequence.size() - 2, 2, "0D") == 0) {
            frame();
            sequence.clear();
        }
    }

    void frame()
    {
        serial::splitTokens(sequence, tokens);
        bool isClock = false, is24 = false, is24Off = false;
        auto token = [&](std::size_t i) { return serial::tokenAt(tokens, i); };
        if (usePattern && !parseEachFrame) {
            isClock = clockPattern.matches(sequence);
            is24 = pattern24.matches(sequence);
            is24Off = pattern24Off.matches(sequence);
        } else if (usePattern) {
            isClock = serial::likeMatch(sequence, kPatternClock);
            is24 = serial::likeMatch(sequence, kPattern24);
            is24Off = serial::likeMatch(sequence, kPattern24Off);
        } else if (tokens.size() - 1 >= 10) {
            isClock = token(4) == "C1" && token(5) == "03";
            is24 = token(4) == "C1" && token(5) == "45";
            is24Off = is24 && serial::leadingDigitsValue(token(8)) > 24;
        }
        if (isClock) {
            std::string text = std::string(token(9)) + ":" + std::string(token(10));
            if (token(9) == "00") {
                text = std::string(token(10)) + "." + serial::decimalValue(token(11));
            }
            clock = text;
        }
        if (is24) {
            std::string text(token(8));
            if (serial::integerValue(token(8)) < 5) {
                text = serial::decimalValue(token(8)) + "." + serial::decimalValue(token(9));
            }
            if (text == "91") {
                text.clear();
            }
            clock24 = text;
        }
        if (is24Off) {
            clock24.clear();
        }
        dispatch();
    }

    void dispatch()
    {
        if (resend && sameCount < 32767) {
            ++sameCount;
        }
        if (clock == clockSent && clock24 == clock24Sent && sameCount <= 10) {
            return;
        }
        const std::string line = output::expandTemplate(templ, clock, clock24);
        ++linesOut;
        bytesOut += line.size();
        benchmark::DoNotOptimize(line.data());
        clockSent = clock;
        clock24Sent = clock24;
        sameCount = 0;
    }
};

void BM_FramePath(benchmark::State& state)
{
    const Stream& s = stream();
    CorePath path(static_cast<int>(state.range(0)));
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const std::uint8_t b : s.bytes) {
            path.byte(b);
        }
    }
    if (path.linesOut == 0) {
        state.SkipWithError("no line was dispatched");
    }
    static const char* const labels[] = {"positions", "patterns, likeMatch", "patterns, parsed once"};
    state.SetLabel(labels[state.range(0)]);
    state.counters["lines/frame"] = static_cast<double>(path.linesOut) /
                                    (static_cast<double>(state.iterations()) * static_cast<double>(s.frames.size()));
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_FramePath)->Arg(0)->Arg(1)->Arg(2);

// Per byte: the hex token appended, and the cut at 0D.
void BM_HexTokensAndCut(benchmark::State& state)
{
    const Stream& s = stream();
    std::string sequence;
    std::size_t frames = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const std::uint8_t b : s.bytes) {
            serial::appendToken(sequence, b);
            if (sequence.compare(sequence.size() - 2, 2, "0D") == 0) {
                ++frames;
                benchmark::DoNotOptimize(sequence.data());
                sequence.clear();
            }
        }
    }
    benchmark::DoNotOptimize(frames);
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_HexTokensAndCut);

void BM_TokenSplit(benchmark::State& state)
{
    const Stream& s = stream();
    std::vector<std::string_view> tokens;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const std::string& t : s.texts) {
            serial::splitTokens(t, tokens);
            benchmark::DoNotOptimize(tokens.data());
        }
    }
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_TokenSplit);

// The three start-up patterns against every frame: likeMatch parses each pattern on every call;
// a Pattern is parsed once, as the window does while a pattern box is unchanged.
void BM_ClassifyPatterns(benchmark::State& state)
{
    const Stream& s = stream();
    const bool cached = state.range(0) != 0;
    const serial::Pattern clock(kPatternClock), p24(kPattern24), p24Off(kPattern24Off);
    int hits = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const std::string& t : s.texts) {
            if (cached) {
                hits += clock.matches(t) + p24.matches(t) + p24Off.matches(t);
            } else {
                hits += serial::likeMatch(t, kPatternClock) + serial::likeMatch(t, kPattern24) +
                        serial::likeMatch(t, kPattern24Off);
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel(cached ? "Pattern, parsed once" : "likeMatch");
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_ClassifyPatterns)->Arg(0)->Arg(1);

void BM_ClassifyPositions(benchmark::State& state)
{
    const Stream& s = stream();
    int hits = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& tokens : s.tokenLists) {
            if (tokens.size() - 1 < 10) {
                continue;
            }
            const auto t4 = serial::tokenAt(tokens, 4), t5 = serial::tokenAt(tokens, 5);
            hits += (t4 == "C1" && t5 == "03") + (t4 == "C1" && t5 == "45") +
                    (t4 == "C1" && t5 == "45" && serial::leadingDigitsValue(serial::tokenAt(tokens, 8)) > 24);
        }
    }
    benchmark::DoNotOptimize(hits);
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_ClassifyPositions);

// The clock texts of the clock frames (classified by position beforehand).
void BM_Decode(benchmark::State& state)
{
    const Stream& s = stream();
    std::vector<int> kinds; // 1 game clock, 2 shot clock, 0 neither
    for (const auto& tokens : s.tokenLists) {
        const bool longEnough = tokens.size() - 1 >= 10;
        kinds.push_back(longEnough && tokens[4] == "C1" ? (tokens[5] == "03" ? 1 : tokens[5] == "45" ? 2 : 0) : 0);
    }
    std::string clock, clock24;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t i = 0; i < s.tokenLists.size(); ++i) {
            const auto& tokens = s.tokenLists[i];
            auto token = [&](std::size_t k) { return serial::tokenAt(tokens, k); };
            if (kinds[i] == 1) {
                clock = std::string(token(9)) + ":" + std::string(token(10));
                if (token(9) == "00") {
                    clock = std::string(token(10)) + "." + serial::decimalValue(token(11));
                }
            } else if (kinds[i] == 2) {
                clock24 = std::string(token(8));
                if (serial::integerValue(token(8)) < 5) {
                    clock24 = serial::decimalValue(token(8)) + "." + serial::decimalValue(token(9));
                }
                if (clock24 == "91") {
                    clock24.clear();
                }
            }
            benchmark::DoNotOptimize(clock.data());
            benchmark::DoNotOptimize(clock24.data());
        }
    }
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_Decode);

// The dispatch decision on the game's own texts, and the expansion of the example template when it sends.
void BM_DispatchAndExpand(benchmark::State& state)
{
    const Stream& s = stream();
    std::vector<std::pair<std::string, std::string>> texts;
    em::GameOptions options;
    options.startMinutes = 2;
    options.startSeconds = 0;
    for (auto& f : em::Game(options).take(s.frames.size())) {
        texts.emplace_back(f.clock, f.clock24);
    }
    CorePath path(0);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& [clock, clock24] : texts) {
            path.clock = clock;
            path.clock24 = clock24;
            path.dispatch();
        }
    }
    state.counters["lines/frame"] = static_cast<double>(path.linesOut) /
                                    (static_cast<double>(state.iterations()) * static_cast<double>(texts.size()));
    rates(state, s.bytes.size(), s.frames.size(), started);
}
BENCHMARK(BM_DispatchAndExpand);

// 30 stars against a 300-character frame, matching and (the backtracking worst case) failing.
void BM_Matcher30Stars(benchmark::State& state)
{
    em::Frame frame;
    for (int i = 0; i < 99; ++i) {
        frame.push_back(static_cast<std::uint8_t>(i == 0x0D ? 0x0E : i));
    }
    frame.push_back(0x0D);
    const std::string text = em::frameText(frame);
    const std::string pattern = std::string(30, '*') + (state.range(0) ? "-0D" : "X");
    bool result = false;
    for (auto _ : state) {
        result = serial::likeMatch(text, pattern);
        benchmark::DoNotOptimize(result);
    }
    if (result != (state.range(0) != 0)) {
        state.SkipWithError("wrong match result");
    }
    state.SetLabel(std::to_string(text.size()) + " chars, " + (state.range(0) ? "matches" : "fails"));
}
BENCHMARK(BM_Matcher30Stars)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The real window, offscreen and shown, History on, connected to a server on 127.0.0.1 that drains
// the lines: the stream goes through the pty into MSComm1_OnComm as it does from a scoreboard.
void BM_RealWindow(benchmark::State& state)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("no listener");
        return;
    }
    qint64 received = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll().size(); });
    });
    bench::LiveWindow live(server.serverPort(), state.range(0) != 0);
    const Stream& s = stream();
    int round = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        live.write(s.bytes.data(), s.bytes.size());
        // A game-clock frame of a time the game never shows, different every round, marks the round's end.
        const int second = round++ % 60;
        const em::Frame marker = em::gameClockFrame(99, second, 0);
        live.write(marker.data(), marker.size());
        const std::string expected = em::gameClockText(99, second, 0);
        const bool done =
            bench::waitUntil([&] { return live.window->strClock == expected && live.window->strSequence.empty(); });
        if (!done) {
            state.SkipWithError("the window did not take the stream");
            break;
        }
    }
    bench::waitUntil([&] { return received > 0; }, 2000);
    if (received == 0) {
        state.SkipWithError("no line reached the server");
    }
    state.SetLabel(state.range(0) ? "History on" : "History off");
    rates(state, s.bytes.size() + 13, s.frames.size() + 1, started);
}
BENCHMARK(BM_RealWindow)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
