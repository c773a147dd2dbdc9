// The handler error trap: the box, Retry, Ignore, Abort, faults as 65535, and the statement numbers.
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/trap.h"
#include "support/window_fixture.h"
#include "trap_test_handlers.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// The source is read at run time, so the tree must still be there and match the built handlers;
// otherwise the expected numbers are wrong.
const char* kHandlers = TARVOSK_SOURCE_DIR "/tests/gui/trap_test_handlers.cpp";

// The statement numbers of the lines of a file that contain marker, in order.
std::vector<int> numbersOf(const char* path, const std::string& marker, int base)
{
    std::ifstream in(path);
    std::vector<int> out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find(marker) != std::string::npos) {
            out.push_back(base + n);
        }
    }
    return out;
}

} // namespace

TEST(TrapMessage, FourLinesJoinedByCrLf)
{
    // The last argument is the finished number, base included; it is printed as it stands.
    EXPECT_EQ(trapMessage(9, "Subscript out of range", "MSComm1_OnComm", 20123),
              "Error 9\r\nSubscript out of range\r\nLocation: Tarvosk.frmMAIN.MSComm1_OnComm\r\nLine 20123");
}

TEST_F(WindowTest, BoxShowsTitleTextAndIgnoreGoesOn)
{
    std::vector<std::string> trace;
    prompter.answers = {TrapAnswer::Ignore};
    throwingHandler(*window, trace);
    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_EQ(prompter.trapTitles[0], "Vemtrask");
    // Looking the number up in the source keeps the test valid when lines move in the handler
    // file. If the marker text there is reworded, at(0) throws and the test fails.
    const int line = numbersOf(kHandlers, "throw RunError(errFileNotFound", 90000).at(0);
    EXPECT_EQ(prompter.trapTexts[0],
              QString("Error 53\r\nFile not found\r\nLocation: Tarvosk.frmMAIN.TestThrow_Click\r\nLine %1").arg(line));
    // Ignore skips only the throwing statement; the ones before and after it both ran.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "after"}));
}

TEST_F(WindowTest, RetryRunsTheFailingStatementAgain)
{
    std::vector<std::string> trace;
    int attempts = 0;
    prompter.answers = {TrapAnswer::Retry, TrapAnswer::Retry};
    // With two failures, attempts 1 and 2 throw and are retried, and attempt 3 succeeds. That
    // makes three attempts but only two boxes.
    flakyHandler(*window, 2, attempts, trace);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(prompter.trapTexts.size(), 2u);
    EXPECT_EQ(prompter.trapTexts[0], prompter.trapTexts[1]) << "the same statement, the same box";
    EXPECT_EQ(trace, (std::vector<std::string>{"after"}));
}

TEST_F(WindowTest, IgnoreOnAFailingConditionEntersItsBlock)
{
    std::vector<std::string> trace;
    // No answer is scripted, so the prompter falls back to Ignore. The failed test then counts as
    // true, and the "else" branch stays out of the trace.
    failingConditionHandler(*window, trace);
    EXPECT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 13\r\n"));
    EXPECT_EQ(trace, (std::vector<std::string>{"inside", "after"}));
}

TEST_F(WindowTest, AnErrorInsideALoopKeepsTheLoopsPosition)
{
    std::vector<std::string> trace;
    loopHandler(*window, trace);
    EXPECT_EQ(prompter.trapTexts.size(), 1u);
    // The error comes at i == 2, before that pass records its number, so a "2" in the trace proves
    // the pass was finished and not abandoned.
    EXPECT_EQ(trace, (std::vector<std::string>{"0", "1", "2", "3", "4"}))
        << "Ignore goes on with the next statement of the same pass";
}

TEST_F(WindowTest, ProcessorFaultBecomesError65535AtItsStatement)
{
    std::vector<std::string> trace;
    faultingHandler(*window, trace);
    // The marker is the whole trapped statement, so the bare call in unguardedFault is not
    // counted. The numbers come in source order, which is also the order of the boxes.
    const std::vector<int> lines = numbersOf(kHandlers, "trap([&] { writeNowhere(); });", 90000);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(prompter.trapTexts.size(), 2u) << "the guard is armed again after the first fault";
    for (int i = 0; i < 2; ++i) {
        // The parts are the four lines of trapMessage: error, description, location and number.
        const QStringList parts = prompter.trapTexts[i].split("\r\n");
        ASSERT_EQ(parts.size(), 4);
        EXPECT_EQ(parts[0], "Error 65535");
        EXPECT_TRUE(parts[1].contains("SIGSEGV")) << parts[1].toStdString();
        EXPECT_EQ(parts[2], "Location: Tarvosk.frmMAIN.TestFault_Click");
        EXPECT_EQ(parts[3], QString("Line %1").arg(lines[i]));
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "between", "after"}));
}

TEST_F(WindowTest, FaultRetriedAndThenIgnoredStillLandsInTheTrap)
{
    std::vector<std::string> trace;
    // The write faults every time it runs. The first answer repeats it and brings a second box,
    // Ignore moves on, and the second faulting statement needs the third answer.
    prompter.answers = {TrapAnswer::Retry, TrapAnswer::Ignore, TrapAnswer::Ignore};
    faultingHandler(*window, trace);
    EXPECT_EQ(prompter.trapTexts.size(), 3u);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "between", "after"}));
}

using TrapDeathTest = WindowTest;

TEST_F(TrapDeathTest, AbortEndsTheProgram)
{
    // EXPECT_EXIT runs the block in a child process, so ending the program there leaves the test
    // run alive. Exit code 1 tells Abort apart from the exit(0) that follows the handler.
    EXPECT_EXIT(
        {
            prompter.answers = {TrapAnswer::Abort};
            std::vector<std::string> trace;
            throwingHandler(*window, trace);
            std::exit(0); // not reached: Abort ends the process with code 1
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(TrapDeathTest, AFaultOutsideATrappedStatementKeepsItsDefaultAction)
{
    // The child must die of the signal itself. An exit code or a box would mean that the trap also
    // catches faults outside its statements.
    EXPECT_EXIT(unguardedFault(), testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(WindowTest, AnErrorInsideHistoryAddIsReportedThereAndTheCallerGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build stops on the member call through a null pointer before it faults";
#else
    QListWidget* list = window->List1;
    window->List1 = nullptr; // every statement that touches the list now faults
    std::vector<std::string> trace;
    historyCaller(*window, trace);
    // Restored before the checks, because a failing ASSERT returns at once and would leave the
    // window without its list.
    window->List1 = list;
    ASSERT_FALSE(prompter.trapTexts.empty());
    // The number of boxes is left open; what matters is that they name HistoryAdd, whose own trap
    // took the fault, and not the calling handler.
    for (const QString& text : prompter.trapTexts) {
        EXPECT_TRUE(text.contains("Location: Tarvosk.frmMAIN.HistoryAdd\r\n")) << text.toStdString();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"true", "after"})) << "the result is true even after a failure";
#endif
}

namespace {
// A prompter that, while its box is open, tries to run another handler, as a click or tick would.
struct MeddlingPrompter : ScriptedPrompter {
    // Run by askTrap before it answers, while the trap is still waiting; an empty function is
    // skipped.
    std::function<void()> whileOpen;
    TrapAnswer askTrap(const QString& title, const QString& text) override
    {
        if (whileOpen) whileOpen();
        return ScriptedPrompter::askTrap(title, text);
    }
};
} // namespace

TEST(TrapBox, NoOtherHandlerRunsWhileItIsOpen)
{
    MeddlingPrompter meddler;
    PortMap ports;
    frmMAIN w(meddler, ports);
    bool sawOpen = false;
    // Set only after the window exists, since the lambda refers to it. Both clicks go through
    // fire, the route that drops a handler while a box is open.
    meddler.whileOpen = [&] {
        sawOpen = w.trapBoxOpen();
        w.fire(&frmMAIN::cmdPATTER_Click);
        w.fire(&frmMAIN::cmdTEST_Click);
    };
    std::vector<std::string> trace;
    throwingHandler(w, trace);
    EXPECT_TRUE(sawOpen);
    EXPECT_FALSE(w.trapBoxOpen());
    // "6" is the caption at start-up; a click that had got through would have changed it to "5".
    EXPECT_EQ(w.cmdPATTER->text(), "6") << "the click that fell into the box was dropped";
    EXPECT_EQ(tagOf(w.cmdTEST), "");
    w.fire(&frmMAIN::cmdPATTER_Click);
    EXPECT_EQ(w.cmdPATTER->text(), "5") << "after the box, handlers run again";
}

TEST(StatementNumbers, OneRisingSequenceThroughTheWindowsFiles)
{
    std::size_t count = 0;
    // Returns the table of source files with their bases and stores its length in count.
    const StatementFile* files = statementFiles(count);
    ASSERT_GT(count, 1u);
    for (std::size_t i = 0; i < count; ++i) {
        const std::filesystem::path path = std::filesystem::path(TARVOSK_SOURCE_DIR) / files[i].path;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        std::ifstream in(path);
        int lines = 0;
        for (std::string l; std::getline(in, l);)
            ++lines;
        // A file uses the numbers from base + 1 to base + its line count: base 20000 with 150
        // lines ends at 20150, so the next base must be higher. The last file has no successor to
        // check.
        if (i + 1 < count) {
            EXPECT_LT(files[i].base, files[i + 1].base) << files[i].path;
            EXPECT_LT(files[i].base + lines, files[i + 1].base) << files[i].path << " runs into the next base";
        }
    }
    // Every source file with a trapped handler has a base of its own.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(TARVOSK_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Found by this exact text, so a handler whose Trap variable has another name would escape
        // the check.
        if (text.find("Trap trap(") == std::string::npos) continue;
        // generic_string writes forward slashes on every platform, which keeps the comparison with
        // the table independent of the system's separator.
        const std::string rel = std::filesystem::relative(entry.path(), TARVOSK_SOURCE_DIR).generic_string();
        bool listed = false;
        for (std::size_t i = 0; i < count; ++i)
            listed = listed || rel == files[i].path;
        EXPECT_TRUE(listed) << rel << " has trapped statements but no statement base";
    }
}

TEST(StatementNumbers, TwoStatementsOnOneLineWouldShareANumber)
{
    // The numbering relies on one statement per line in the handler files.
    std::size_t count = 0;
    const StatementFile* files = statementFiles(count);
    // Matches a trapped statement that is closed and followed by another on the same line, such as
    // "trap([&] { a(); }); trap", with or without .test on the first. One statement alone does not
    // match.
    const QRegularExpression twoOnALine(R"(trap(\.test)?\(\[&\].*;\s*\}\);\s*trap)");
    for (std::size_t i = 0; i < count; ++i) {
        QFile f(QString(TARVOSK_SOURCE_DIR "/") + files[i].path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int n = 0;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            ++n;
            EXPECT_FALSE(twoOnALine.match(line).hasMatch()) << files[i].path << ":" << n;
        }
    }
}
