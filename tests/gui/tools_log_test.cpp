// The Log button: one block per click appended to the log file, the list emptied, and the trap's
// handling of a log file that cannot be opened.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// Separator line that opens a block in the log: 49 hyphens plus CR LF, 51 bytes in all.
const QByteArray kSep = QByteArray(49, '-') + "\r\n";

// A missing file and an empty file both read as an empty array, so a comparison with expected text
// fails in either case instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the fixture's window at a log in a temporary folder, so a click never writes to
// commlog.txt in the home folder. The folder is deleted with the fixture.
class LogTest : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("commlog.txt");
        window->setLogPath(path);
    }
    // HistoryAdd puts a line at row 0, so the last text in the braces becomes the first row of the
    // list and of the block.
    void addLines(std::initializer_list<const char*> lines)
    {
        for (const char* l : lines) {
            window->HistoryAdd(l);
        }
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(LogTest, TooltipNamesTheDefaultPath)
{
    EXPECT_EQ(frmMAIN::logFilePath(), QDir::home().filePath("commlog.txt"));
    // SetUp has already redirected this window, yet the tooltip still names the home path:
    // setLogPath does not touch it.
    EXPECT_EQ(window->Command4->toolTip(), "Write history list in logfile (" + frmMAIN::logFilePath() + ")");
}

TEST_F(LogTest, EmptyListAppendsTheSeparatorAlone)
{
    window->Command4->click();
    EXPECT_EQ(readAll(path), kSep);
    EXPECT_EQ(window->List1->count(), 0);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(LogTest, BlocksRunNewestFirstWithCrLfAndTwoClicksAppendTwoBlocks)
{
    // A frame line, a decoded value, an empty line and a byte above 0x7F all reach the file as listed.
    addLines({"[-C1-03-0D]", "09:59", "", "deg \xB0"});
    window->Command4->click();
    EXPECT_EQ(window->List1->count(), 0);
    // The first click emptied the list, so this one adds only a separator. The expected content is
    // therefore separator, four rows, separator.
    window->Command4->click();
    EXPECT_EQ(readAll(path), kSep + "deg \xB0\r\n\r\n09:59\r\n[-C1-03-0D]\r\n" + kSep);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(LogTest, NLinesGiveNPlusOneLinesAndAnExistingFileIsKept)
{
    {
        // The inner scope closes the file, and so flushes it, before the click opens it for
        // appending.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\r\n");
    }
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        window->HistoryAdd("line " + std::to_string(i));
    }
    window->Command4->click();
    const QByteArray content = readAll(path);
    ASSERT_TRUE(content.startsWith("earlier run\r\n" + kSep));
    // 13 is the length of "earlier run" (11) plus CR LF. Splitting 1001 terminated lines at LF
    // gives 1002 pieces, the last one empty; block[0] is the separator.
    const QList<QByteArray> block = content.mid(13).split('\n');
    ASSERT_EQ(block.size(), n + 2) << "n + 1 lines, each ended by CR LF";
    EXPECT_EQ(block[1], "line 999\r");
    EXPECT_EQ(block[n], "line 0\r");
    EXPECT_EQ(block[n + 1], "");
}

TEST_F(LogTest, UnopenableFileIgnoredGivesOneBoxPerStepAndClearsTheList)
{
    // Opening for append can create a file but not its folder, so the open fails.
    const QString missing = dir.filePath("no-such-folder/commlog.txt");
    window->setLogPath(missing);
    addLines({"a", "b"});
    window->Command4->click(); // every box answered with Ignore
    ASSERT_EQ(prompter.trapTexts.size(), 4u) << "open, separator, two rows";
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 75\r\nPath/File access error"));
    EXPECT_TRUE(prompter.trapTexts[0].contains(missing));
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(prompter.trapTexts[i].startsWith("Error 52\r\n")) << prompter.trapTexts[i].toStdString();
    }
    for (const QString& t : prompter.trapTexts) {
        EXPECT_TRUE(t.contains("\r\nLocation: Tarvosk.frmMAIN.Command4_Click\r\n"));
    }
    // section from field 3 leaves only the "Line N" part, the one that tells two statements of the
    // same handler apart.
    EXPECT_NE(prompter.trapTexts[0].section("\r\n", 3), prompter.trapTexts[1].section("\r\n", 3))
        << "the open and the separator are different statements";
    EXPECT_EQ(prompter.trapTexts[2], prompter.trapTexts[3]) << "both rows fail at the same statement";
    EXPECT_EQ(window->List1->count(), 0);
    EXPECT_FALSE(QFile::exists(missing));
}

namespace {

// Answers Retry once after making the folder, as an operator who fixed the cause would.
struct FixingPrompter : ScriptedPrompter {
    QString folder;
    TrapAnswer askTrap(const QString& title, const QString& text) override
    {
        // The base call is made only to record the text in trapTexts; its scripted answer is
        // dropped.
        ScriptedPrompter::askTrap(title, text);
        // Abort when the folder cannot be made, because Retry would then meet the same failure
        // again without end.
        return QDir().mkpath(folder) ? TrapAnswer::Retry : TrapAnswer::Abort;
    }
};

} // namespace

TEST_F(LogTest, RetryOpensTheFileAgain)
{
    FixingPrompter fixing;
    fixing.folder = dir.filePath("later");
    // The prompter is handed over at construction, so this test needs a window of its own. It is
    // declared after the prompter and thus destroyed before it.
    frmMAIN w(fixing, ports);
    w.setLogPath(fixing.folder + "/commlog.txt");
    w.HistoryAdd("kept");
    w.Command4->click();
    ASSERT_EQ(fixing.trapTexts.size(), 1u);
    EXPECT_TRUE(fixing.trapTexts[0].startsWith("Error 75\r\n"));
    EXPECT_EQ(readAll(fixing.folder + "/commlog.txt"), kSep + "kept\r\n");
}

using LogDeathTest = LogTest;

TEST_F(LogDeathTest, AbortOnTheUnopenableFileEndsTheProgram)
{
    window->setLogPath(dir.filePath("no-such-folder/commlog.txt"));
    window->HistoryAdd("a");
    // The block runs in a child process, so neither the scripted Abort nor any change to the list
    // reaches this one.
    EXPECT_EXIT(
        {
            prompter.answers = {TrapAnswer::Abort};
            window->Command4->click();
            std::exit(0); // not reached
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(window->List1->count(), 1) << "the parent's list is untouched";
}
