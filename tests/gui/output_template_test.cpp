// Choosing the FT command file and loading its first line at connect: the dialog, the caption, the two
// operator messages and the failures that reach the connect handler's trap.
#include <sys/stat.h>
#include <unistd.h>

#include "output_support.h"

using namespace tarvosk;
using namespace tarvosk::test;

namespace {

// The connect did not happen: the toggle is idle and the socket untouched.
void expectStillIdle(const frmMAIN& w)
{
    // Besides the caption, this covers a stopped tmrWS, editable address fields and a disabled
    // manual send button.
    expectToggle(w, false);
    EXPECT_EQ(w.wsGASPAR->State(), 0);
}

} // namespace

TEST_F(OutputTest, TheDialogOffersTextFilesFirstAndCancelChangesNothing)
{
    frmMAIN& w = *window;
    // No path has been queued in the prompter, which the window sees as a cancelled dialog.
    w.cmdOPEN_Click(); // cancelled
    ASSERT_EQ(prompter.dialogFilters.size(), 1u);
    // "All files" must list names without a dot too.
    EXPECT_EQ(prompter.dialogFilters[0], QStringList({"Text files (*.txt)", "All files (*)"}));
    EXPECT_EQ(w.lblFTFILE->text(), "");
    EXPECT_EQ(tagOf(w.lblFTFILE), "");

    // Connect without a choice.
    clickConnect(server.port());
    EXPECT_EQ(prompter.toldTitles, std::vector<QString>{"Vemtrask"});
    // The empty Tag from the cancelled dialog stops the connect before any file or socket is
    // touched.
    EXPECT_EQ(prompter.toldTexts, std::vector<QString>{"Please select FT file first"});
    expectStillIdle(w);
    EXPECT_FALSE(server.hasPendingConnection());

    // Nothing is written at this path: choosing only records the text, and the file itself is
    // examined at connect.
    choose("/srv/ft/clock.txt");
    EXPECT_EQ(w.lblFTFILE->text(), "/srv/ft/clock.txt");
    EXPECT_EQ(tagOf(w.lblFTFILE), "/srv/ft/clock.txt");
    w.cmdOPEN_Click(); // cancelled after a choice
    EXPECT_EQ(w.lblFTFILE->text(), "/srv/ft/clock.txt");
    EXPECT_EQ(tagOf(w.lblFTFILE), "/srv/ft/clock.txt");
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST(OutputFilters, PipeFiltersBecomeQtFilters)
{
    // Labels and patterns alternate between the pipes. A label that already ends in its pattern
    // doesn't get it twice, and *.* turns into a bare * in Qt's form.
    EXPECT_EQ(qtFilters("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
              QStringList({"Text files (*.txt)", "All files (*)"}));
    // Here the label carries no pattern, so it is appended, with the semicolon between patterns
    // turned into a space.
    EXPECT_EQ(qtFilters("Templates|*.txt;*.ft"), QStringList({"Templates (*.txt *.ft)"}));
    EXPECT_EQ(qtFilters(""), QStringList());
}

TEST_F(OutputTest, TheCaptionShowsTheChosenPathShortenedToFiftyCharacters)
{
    // One slash and 46 letters make 47 characters, so adding "/ab" lands exactly on the limit of
    // 50 and "/abc" one past it.
    const QString dir47 = "/" + QString(46, 'd');
    struct Row {
        QString path, caption;
    };
    // A path over 50 characters keeps its last separator and file name, puts three dots before
    // them and fills the rest from the start. For clock-final.txt that is 31 + 3 + 16 = 50. If the
    // file name alone is too long, the dots are followed by the last 47 characters: 43 n and
    // ".txt". Accented letters count as one character each, though they take two bytes in UTF-8.
    const Row rows[] = {
        {dir47 + "/ab", dir47 + "/ab"},                            // 50: whole
        {dir47 + "/abc", dir47.left(43) + ".../abc"},              // 51
        {"/home/operator/graphics/playoffs/arena/clock-final.txt", // 54
         "/home/operator/graphics/playoff.../clock-final.txt"},
        {"D:\\Graphics\\Templates\\Playoffs\\Arena\\clock-command.txt",
         "D:\\Graphics\\Templates\\Playoff...\\clock-command.txt"},
        {"/srv/" + QString(60, 'n') + ".txt", "..." + QString(43, 'n') + ".txt"}, // a long file name
        {"/srv/gr\u00e4fik/\u00e9quipe/mannschaft/finale/spiel-clock.txt",
         "/srv/gr\u00e4fik/\u00e9quipe/mannschaft/f.../spiel-clock.txt"},
    };
    for (const Row& r : rows) {
        choose(r.path);
        EXPECT_EQ(window->lblFTFILE->text(), r.caption) << r.path.toStdString();
        EXPECT_EQ(tagOf(window->lblFTFILE), r.path) << "the Tag keeps the full path";
    }
}

TEST_F(OutputTest, ADeletedFileIsReportedWithItsFullPath)
{
    frmMAIN& w = *window;
    // The long folder name pushes the path over 50 characters, so the caption and the full path
    // differ and the message shows which of them it uses.
    const QString path = writeFile("a-folder-name-long-enough-to-need-shortening/clock-command.txt", "x\r\n");
    choose(path);
    ASSERT_GT(path.size(), 50);
    ASSERT_EQ(w.lblFTFILE->text().size(), 50);
    ASSERT_TRUE(w.lblFTFILE->text().endsWith(".../clock-command.txt"));
    // A marker value: a failed connect that cleared or replaced the template would show.
    w.strFTCommand = "from the last connect";

    // The file goes after it was chosen, so only the check made at connect can notice.
    ASSERT_TRUE(QFile::remove(path));
    clickConnect(server.port());
    EXPECT_EQ(prompter.toldTitles, std::vector<QString>{"Vemtrask"});
    EXPECT_EQ(prompter.toldTexts, std::vector<QString>{"Error when open FT command file [" + path + "]"});
    EXPECT_EQ(w.strFTCommand, "from the last connect");
    expectStillIdle(w);
    EXPECT_TRUE(prompter.trapTexts.empty());
}

// A folder, a hidden file, a pipe and a device get the same message as a missing file, and none of
// them leaves a template behind.
TEST_F(OutputTest, OnlyAPlainFileCounts)
{
    const QString folder = dir.filePath("templates.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString hidden = writeFile(".clock.txt", "hidden {@TIMER}\r\n");
    const QString fifo = dir.filePath("pipe.txt");
    // Opening a pipe for reading blocks until a writer appears, so the kind of file has to be
    // checked before the open, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    writeFile(".hidden-folder/visible.txt", "fine\r\n"); // only the file's own name decides
    const QString inHiddenFolder = dir.filePath(".hidden-folder/visible.txt");

    // /dev/zero delivers bytes without end and never a CR, so a search for the end of the first
    // line would not finish.
    for (const QString& path : {folder, hidden, fifo, QString("/dev/zero")}) {
        prompter.toldTexts.clear();
        choose(path);
        clickConnect(server.port());
        EXPECT_EQ(prompter.toldTexts, std::vector<QString>{"Error when open FT command file [" + path + "]"})
            << path.toStdString();
        expectStillIdle(*window);
        EXPECT_EQ(window->strFTCommand, "");
    }

    choose(inHiddenFolder);
    clickConnect(server.port());
    EXPECT_EQ(window->strFTCommand, "fine");
    EXPECT_EQ(tagOf(window->cmdGASPARCONNECT), "disconnect");
    EXPECT_TRUE(prompter.trapTexts.empty());
}

// Only a CR ends the first line. A lone LF is ordinary content, so a file without any CR is taken
// whole, its last LF included.
TEST_F(OutputTest, TheTemplateIsTheFirstLineWithItsBytesUnchanged)
{
    frmMAIN& w = *window;
    struct Row {
        const char* name;
        QByteArray file, templ;
    };
    // The 8-bit row gives its lengths, 11 with CR LF and 9 without, because a QByteArray built
    // from a plain literal would stop at the zero byte. The row starting with CR LF yields an
    // empty template without an error, unlike a file of no bytes.
    const Row rows[] = {
        {"CR LF lines", "CG 1-20 UPDATE 1 \"{@TIMER}\"\r\nCG 1-20 STOP 1\r\n", "CG 1-20 UPDATE 1 \"{@TIMER}\""},
        {"LF lines: up to the first CR", "one\ntwo\nthree\r\nfour", "one\ntwo\nthree"},
        {"no CR at all", "one\ntwo\n", "one\ntwo\n"},
        {"starts with CR LF", "\r\nCG 1-20 UPDATE 1", ""},
        {"8-bit bytes", QByteArray("caf\xE9 \x80\xFF\0z\r\n", 11), QByteArray("caf\xE9 \x80\xFF\0z", 9)},
        {"a first line past one read", QByteArray(10000, 'a') + "\r\nb", QByteArray(10000, 'a')},
    };
    for (const Row& r : rows) {
        choose(writeFile("clock.txt", r.file));
        clickConnect(server.port());
        EXPECT_EQ(w.strFTCommand, r.templ.toStdString()) << r.name;
        EXPECT_EQ(tagOf(w.cmdGASPARCONNECT), "disconnect") << r.name;
        // The button is a toggle: without this click the next row would disconnect instead of
        // reading its file.
        w.cmdGASPARCONNECT_Click();
    }
    EXPECT_TRUE(prompter.toldTexts.empty());
    EXPECT_TRUE(prompter.trapTexts.empty());
}

TEST_F(OutputTest, AnEmptyFileIsAnErrorOfTheConnectHandler)
{
    frmMAIN& w = *window;
    w.strFTCommand = "from the last connect";
    choose(writeFile("empty.txt", ""));
    // Retry repeats the failing read and Ignore moves past it, so two identical traps are
    // expected.
    prompter.answers = {TrapAnswer::Retry, TrapAnswer::Ignore};
    clickConnect(server.port());

    ASSERT_EQ(prompter.trapTexts.size(), 2u) << "Retry reads again and fails again";
    EXPECT_EQ(prompter.trapTitles[0], "Vemtrask");
    const QStringList lines = prompter.trapTexts[0].split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Error 62");
    EXPECT_EQ(lines[1], "Input past end of file");
    EXPECT_EQ(lines[2], "Location: Tarvosk.frmMAIN.cmdGASPARCONNECT_Click");
    EXPECT_TRUE(lines[3].startsWith("Line "));
    EXPECT_EQ(prompter.trapTexts[1], prompter.trapTexts[0]);
    EXPECT_TRUE(prompter.toldTexts.empty());
    // Ignore goes on after the read: the connect goes ahead with the template it had.
    EXPECT_EQ(w.strFTCommand, "from the last connect");
    // The old template stays in use because the failed read assigned nothing, yet the link is
    // still requested.
    EXPECT_EQ(tagOf(w.cmdGASPARCONNECT), "disconnect");
}

TEST_F(OutputTest, AFileThatCannotBeReadIsAnErrorOfTheConnectHandler)
{
    // Reading this process's memory file from offset 0 fails, though it is a plain file.
    choose("/proc/self/mem");
    clickConnect(server.port());
    // A single trap: the open succeeds and only the read fails, unlike a file that cannot be
    // opened, which traps twice.
    ASSERT_EQ(prompter.trapTexts.size(), 1u);
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 57\r\nDevice I/O error: /proc/self/mem"))
        << prompter.trapTexts[0].toStdString();
    EXPECT_TRUE(prompter.trapTexts[0].contains("Location: Tarvosk.frmMAIN.cmdGASPARCONNECT_Click"));
}

TEST_F(OutputTest, AFileThatCannotBeOpenedIsAnErrorOfTheConnectHandler)
{
    // Permissions do not stop root, but the kernel refuses to open a write-only attribute for reading.
    QString path = "/sys/bus/pci/rescan";
    // An ordinary user is locked out by mode 0. Root needs the kernel attribute instead, and the
    // test is skipped where that file doesn't exist.
    if (geteuid() != 0) {
        path = writeFile("locked.txt", "x\r\n");
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0), 0);
    } else if (!QFileInfo(path).isFile()) {
        GTEST_SKIP() << "no file here that root cannot open";
    }
    choose(path);
    clickConnect(server.port());
    // After the first trap the handler carries on to the read, which then fails with its own
    // error, 52, since no file was opened.
    ASSERT_EQ(prompter.trapTexts.size(), 2u) << "the open, then the read of a file that is not open";
    EXPECT_TRUE(prompter.trapTexts[0].startsWith("Error 75\r\nPath/File access error: " + path))
        << prompter.trapTexts[0].toStdString();
    EXPECT_TRUE(prompter.trapTexts[0].contains("Location: Tarvosk.frmMAIN.cmdGASPARCONNECT_Click"));
    EXPECT_TRUE(prompter.trapTexts[1].startsWith("Error 52\r\n")) << prompter.trapTexts[1].toStdString();
    // The "Error when open" message is for paths that are missing or not plain files; this one
    // passes that check and fails later, in the trap.
    EXPECT_TRUE(prompter.toldTexts.empty());
}

TEST_F(OutputTest, TheExampleFileGivesAnEscapedXmlUpdate)
{
    frmMAIN& w = *window;
    // Uses the example from the source tree, so an edit to that file that changes the line sent
    // fails here.
    choose(QString(TARVOSK_SOURCE_DIR) + "/examples/clock-command.txt");
    clickConnect(server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return w.wsGASPAR->State() == 7; }));
    w.strClock = "09:59";
    w.strClock24 = "4.7";
    w.CASPAR_UPDATE();
    // In the bytes sent, each inner quote has a backslash before it, because the whole XML sits
    // inside one quoted parameter and a bare quote would end it. The clock text replaces {@TIMER}
    // in f0 and the shot clock {@TIMER24} in f1.
    EXPECT_TRUE(server.receivedBecomes(
        "CG 1-20 UPDATE 1 \"<templateData><componentData id=\\\"f0\\\"><data id=\\\"text\\\" value=\\\"09:59\\\"/>"
        "</componentData><componentData id=\\\"f1\\\"><data id=\\\"text\\\" value=\\\"4.7\\\"/></componentData>"
        "</templateData>\"\r\n"));
}
