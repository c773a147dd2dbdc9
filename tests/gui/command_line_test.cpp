// The program's one option: a malformed --port is a clear message and exit code 2, never a crash.
#include <QProcess>
#include <gtest/gtest.h>

// Starts the built program as a child process for each bad argument pair, so the real exit status,
// exit code and error output are checked.
TEST(CommandLine, MalformedPortOptionExitsWithTwoAndSaysWhy)
{
    // No equals sign, then number 0, then another option name; even that last message must mention
    // --port.
    const char* cases[][2] = {
        {"--port", "1"},
        {"--port", "0=/dev/ttyS0"},
        {"--serial", "1=/dev/ttyS0"},
    };
    for (const auto& args : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the program start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(TARVOSK_BINARY_DIR "/tarvosk", {args[0], args[1]});
        ASSERT_TRUE(p.waitForFinished(20000)) << args[0] << " " << args[1];
        // A crash would show here, because exitCode means something only after a normal exit.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2) << args[0] << " " << args[1];
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains("tarvosk: ")) << err.toStdString();
        EXPECT_TRUE(err.contains("--port")) << err.toStdString();
    }
}
