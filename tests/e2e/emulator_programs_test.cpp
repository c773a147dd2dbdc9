// The two bench peers as programs: the scoreboard emulator puts exactly the game stream on its pty and
// stops on its own or on SIGTERM; the listener answers every CR LF line and prints it.
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "emulators/frame_builder.h"
#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// The build directory is a compile-time string literal, joined to the slash before the name is
// added.
QString program(const char* name)
{
    return QStringLiteral(TARVOSK_BINARY_DIR "/") + name;
}

// The first stdout line of a peer that announces itself ("pty /dev/pts/3", "listening 127.0.0.1:4711").
QString firstLine(QProcess& p)
{
    // Also stops waiting when the process has ended, so a peer that fails at start gives an empty
    // line at once instead of after five seconds.
    waitUntil([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 5000);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

// Closes the descriptor when the test leaves its scope, including the early return of a failed
// ASSERT. A copy would close the same number twice, so it is created in place and not passed on.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

// The expected bytes come from the same game generator with the same start, 1:02, and the same 400
// frames as the command line asks for.
TEST(ScoreboardEmulator, PutsExactlyTheGameStreamOnItsPty)
{
    QProcess p;
    p.start(program("tarvosk-scoreboard"), {"--rate", "200", "--count", "400", "--start", "01:02"});
    const QString announce = firstLine(p);
    ASSERT_TRUE(announce.startsWith("pty /dev/")) << announce.toStdString();
    // mid(4) cuts off "pty ". O_NOCTTY keeps the terminal from becoming the test's controlling
    // one, and O_NONBLOCK makes an empty read return at once, so that the wait below can time out.
    Fd slave{::open(announce.mid(4).toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK)};
    ASSERT_GE(slave.fd, 0) << std::strerror(errno);

    emulator::GameOptions options;
    options.startMinutes = 1;
    options.startSeconds = 2;
    std::vector<emulator::Frame> frames;
    for (auto& f : emulator::Game(options).take(400)) {
        frames.push_back(f.bytes);
    }
    const std::vector<std::uint8_t> expected = emulator::concat(frames);
    std::vector<std::uint8_t> got;
    waitUntil(
        [&] {
            std::uint8_t buf[4096];
            ssize_t n;
            while ((n = ::read(slave.fd, buf, sizeof buf)) > 0) {
                got.insert(got.end(), buf, buf + n);
            }
            // Uses >= so that surplus bytes end the wait too; the size check that follows then
            // reports them.
            return got.size() >= expected.size();
        },
        10000);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the stream differs from the game's frames";
    // Nobody stops the program here: it has to end by itself after its 400 frames.
    ASSERT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(ScoreboardEmulator, EndsCleanlyOnSigtermAndRefusesBadOptions)
{
    QProcess p;
    p.start(program("tarvosk-scoreboard"), {"--speedup", "2"});
    ASSERT_TRUE(firstLine(p).startsWith("pty /dev/"));
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    // Tells a handled SIGTERM from the default action, which would kill the process and be
    // reported as a crash exit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    // A start time of zero, a rate that is not a number, an option without its value and a device
    // that cannot be opened. Each must fail before a pty is announced.
    for (const QStringList& bad : {QStringList{"--start", "00:00"}, QStringList{"--rate", "fast"},
                                   QStringList{"--count"}, QStringList{"--device", "/nonexistent/tty"}}) {
        QProcess q;
        q.start(program("tarvosk-scoreboard"), bad);
        ASSERT_TRUE(q.waitForFinished(5000)) << bad.join(' ').toStdString();
        EXPECT_NE(q.exitCode(), 0) << bad.join(' ').toStdString();
        EXPECT_TRUE(q.readAllStandardOutput().isEmpty()) << "no pty announced for " << bad.join(' ').toStdString();
    }
}

TEST(AmcpListener, AnswersEveryLineAndPrintsItWithAStamp)
{
    QProcess p;
    // Port 0 lets the system pick a free port, so the real number has to be read from the
    // announcement.
    p.start(program("tarvosk-amcp-listener"), {"--port", "0"});
    const QString announce = firstLine(p);
    ASSERT_TRUE(announce.startsWith("listening 127.0.0.1:")) << announce.toStdString();
    const quint16 port = announce.section(':', 1).toUShort();
    ASSERT_NE(port, 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    // One line cut in two writes, a CR without LF inside a line, and a command the server does not know.
    client.write("CG 1-20 UPDATE 1 \"<templateData/>\"\r\nINF");
    client.flush();
    // Gives "INF" time to leave on its own, so that the listener has to join it with the "O" of
    // the next write.
    spin(20);
    client.write("O\r\ncg 1-20 NEXT\r\nCG\rX\r\n");
    QByteArray replies;
    waitUntil([&] {
        replies += client.readAll();
        return replies.count('\n') >= 4;
    });
    // Lower-case "cg" is accepted as a CG command. The lone CR does not end a line, so "CG\rX" is
    // a single unknown command and there are four replies, not five.
    EXPECT_EQ(replies, "202 CG OK\r\n400 ERROR\r\n202 CG OK\r\n400 ERROR\r\n");

    QStringList printed;
    waitUntil([&] {
        while (p.canReadLine()) {
            printed << QString::fromLocal8Bit(p.readLine()).trimmed();
        }
        // One line for the connection and one for each of the four commands.
        return printed.size() >= 5;
    });
    ASSERT_EQ(printed.size(), 5) << printed.join('\n').toStdString();
    EXPECT_TRUE(printed[0].contains("connected from 127.0.0.1"));
    // The CR inside the last line is printed as the visible text \x0D.
    const QStringList lines = {"CG 1-20 UPDATE 1 \"<templateData/>\"", "INFO", "cg 1-20 NEXT", "CG\\x0DX"};
    for (int i = 0; i < lines.size(); ++i) {
        // "HH:MM:SS.micros #1 <line>"
        EXPECT_TRUE(printed[i + 1].contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{6} #1 ")))
            << printed[i + 1].toStdString();
        // The index is shifted by one because the connection message comes first.
        EXPECT_TRUE(printed[i + 1].endsWith(" #1 " + lines[i])) << printed[i + 1].toStdString();
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
}
