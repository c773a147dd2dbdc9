// The live path end to end: a played game written to a real pty in uneven pieces, the window's serial
// port open on it, the link up to a server on 127.0.0.1 with the example FT file. The server must get
// exactly the lines the clock changes call for, in order, and the labels must end on the last texts.
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "emulators/frame_builder.h"
#include "support/loopback_server.h"
#include "support/pty.h"
#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;
namespace em = tarvosk::emulator;

namespace {

const QString kExample = QStringLiteral(TARVOSK_SOURCE_DIR "/examples/clock-command.txt");

// The line the server should see for two clock texts, worked out from the file by hand: placeholders
// filled, apostrophes written as \", ended by CR LF.
QByteArray expectedLine(const QByteArray& templ, const std::string& clock, const std::string& clock24)
{
    QByteArray line = templ;
    line.replace("{@TIMER}", QByteArray::fromStdString(clock));
    line.replace("{@TIMER24}", QByteArray::fromStdString(clock24));
    line.replace("'", "\\\"");
    return line + "\r\n";
}

class LivePath : public WindowTest {
  protected:
    void SetUp() override
    {
        QFile file(kExample);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the example FT file is missing";
        templ = file.readAll();
        templ = templ.left(templ.indexOf('\r'));

        ASSERT_TRUE(server.listening());
        server.answerEachLine("202 CG OK\r\n"); // as the graphics server answers every command
        ports.map(1, pty.slavePath());
        recreate();
        ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
        window->txtIP->setText("127.0.0.1");
        window->txtCASPARPORT->setText(server.port());
        prompter.files.push_back(kExample);
        QTest::mouseClick(window->cmdOPEN, Qt::LeftButton);
        QTest::mouseClick(window->cmdGASPARCONNECT, Qt::LeftButton);
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(waitUntil([&] { return window->linkUp(); }));
        QTest::mouseClick(window->cmdSERIALOPEN, Qt::LeftButton);
        ASSERT_EQ(window->cmdSERIALOPEN->text(), "Stop");
        ASSERT_TRUE(window->MSComm1->portOpen());
    }

    void setOption(QCheckBox* box, bool on)
    {
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        ASSERT_EQ(box->isChecked(), on);
    }

    // Writes the bytes in pieces of uneven size, so that frames are cut across reads and several end
    // in one read; the window reads whenever the pty is full.
    void play(const std::vector<std::uint8_t>& bytes)
    {
        static const std::size_t pieces[] = {1, 7, 13, 50, 2, 300, 11, 999};
        std::size_t at = 0, piece = 0;
        while (at < bytes.size()) {
            const std::size_t size = std::min(pieces[piece++ % std::size(pieces)], bytes.size() - at);
            const ssize_t n = ::write(pty.masterFd(), bytes.data() + at, size);
            if (n > 0) {
                at += static_cast<std::size_t>(n);
            } else {
                ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
            }
            QCoreApplication::processEvents();
        }
    }

    Pty pty;
    LoopbackServer server;
    QByteArray templ;
};

struct Mode {
    const char* name;
    bool usePattern, history;
};

void PrintTo(const Mode& mode, std::ostream* os)
{
    *os << mode.name;
}

class LivePathModes : public LivePath, public ::testing::WithParamInterface<Mode> {};

} // namespace

// Resend off, so every line answers a change. The game starts at 01:05: whole seconds, the last minute
// in tenths, shot-clock resets, the shot clock going off (and blank) below 24 s, unrecognised frames,
// and into the next period.
TEST_P(LivePathModes, ServerGetsExactlyTheChangedTextsInOrder)
{
    setOption(window->chkPAT, GetParam().usePattern);
    setOption(window->chkSHOW, GetParam().history);
    setOption(window->chkRESEND, false);

    em::GameOptions options;
    options.startMinutes = 1;
    options.startSeconds = 5;
    std::vector<em::GameFrame> frames = em::Game(options).take(1600);
    // Last, a time the game never shows, so that its line proves every earlier one has arrived.
    frames.push_back({em::gameClockFrame(99, 0, 0), "99:00", frames.back().clock24});

    QList<QByteArray> expected;
    std::string sentClock, sentClock24;
    std::vector<em::Frame> bytes;
    int offFrames = 0;
    for (const em::GameFrame& f : frames) {
        bytes.push_back(f.bytes);
        offFrames += f.bytes == em::shotClockOffFrame();
        if (f.clock != sentClock || f.clock24 != sentClock24) {
            expected << expectedLine(templ, f.clock, f.clock24);
            sentClock = f.clock;
            sentClock24 = f.clock24;
        }
    }
    ASSERT_GT(offFrames, 0) << "the game should switch the shot clock off";

    play(em::concat(bytes));
    const bool all = server.waitForLines(expected.size(), 30000);
    const QList<QByteArray> lines = server.lines();
    EXPECT_TRUE(all) << lines.size() << " of " << expected.size() << " lines";
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    }
    EXPECT_EQ(window->lblTIME->text().toStdString(), "99:00");
    EXPECT_EQ(window->lblTIME24->text().toStdString(), frames.back().clock24);
    EXPECT_TRUE(window->strSequence.empty());
    if (GetParam().history) {
        const QStringList top = historyLines(*window).mid(0, 2);
        EXPECT_EQ(top,
                  (QStringList{"Clock:99:00", QString::fromStdString("[" + em::frameText(frames.back().bytes) + "]")}));
        EXPECT_EQ(window->List1->count(), 1000) << "the history is capped";
    } else {
        EXPECT_EQ(window->List1->count(), 1) << "only the port's open line";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LivePathModes,
                         ::testing::Values(Mode{"PatternsNoHistory", true, false},
                                           Mode{"PositionsHistory", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With Resend on, every frame counts, recognised or not: the eleventh unchanged frame after a send
// sends the same line again.
TEST_F(LivePath, ResendRepeatsTheLineOnEveryEleventhUnchangedFrame)
{
    setOption(window->chkRESEND, true);
    std::vector<em::Frame> frames = {em::gameClockFrame(5, 0, 0), em::shotClockFrame(24, 0)};
    for (int i = 0; i < 22; ++i) { // unchanged: the same shot clock, or frames nobody recognises
        frames.push_back(i % 2 ? em::shotClockFrame(24, 0) : em::unrecognisedFrames()[i % 7]);
    }
    frames.push_back(em::gameClockFrame(99, 0, 0));
    play(em::concat(frames));

    const QByteArray first = expectedLine(templ, "05:00", ""), both = expectedLine(templ, "05:00", "24");
    const QList<QByteArray> expected = {first, both, both, both, expectedLine(templ, "99:00", "24")};
    EXPECT_TRUE(server.waitForLines(expected.size()));
    EXPECT_EQ(server.lines(), expected);
    EXPECT_EQ(window->lblTIME->text(), "99:00");
    EXPECT_EQ(window->lblTIME24->text(), "24");
}
