#pragma once
// The output tests' fixture: the window, a loopback graphics server and FT files in a temporary folder.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/loopback_server.h"
#include "support/window_fixture.h"

namespace tarvosk::test {

// The Connect toggle as the operator sees it: idle, or the link requested.
inline void expectToggle(const frmMAIN& w, bool requested)
{
    EXPECT_EQ(tagOf(w.cmdGASPARCONNECT), requested ? "disconnect" : "connect");
    EXPECT_EQ(w.cmdGASPARCONNECT->text(), requested ? "Disconnect" : "Connect");
    EXPECT_EQ(w.tmrWS->isActive(), requested);
    EXPECT_EQ(w.txtIP->isEnabled(), !requested);
    EXPECT_EQ(w.txtCASPARPORT->isEnabled(), !requested);
    EXPECT_EQ(w.Label1[3]->isEnabled(), !requested);
    EXPECT_EQ(w.cmdSENDMANUALY->isEnabled(), requested);
}

// A loopback port on which nothing listens: taken from the system, then given back.
inline QString deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString port = QString::number(probe.serverPort());
    probe.close();
    return port;
}

class OutputTest : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
    }

    // Writes an FT file into the temporary folder and returns its full path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // The operator picks this path in the file dialog.
    void choose(const QString& path)
    {
        prompter.files.push_back(path);
        window->cmdOPEN_Click();
    }
    // The Connect button, aimed at this port on 127.0.0.1.
    void clickConnect(const QString& port)
    {
        window->txtIP->setText("127.0.0.1");
        window->txtCASPARPORT->setText(port);
        window->cmdGASPARCONNECT_Click();
    }
    // Chooses an FT file holding this template, connects to the server and waits for the link.
    bool connectWith(const QByteArray& templ)
    {
        choose(writeFile("clock.txt", templ + "\r\n"));
        clickConnect(server.port());
        return server.accept() && waitUntil([&] { return window->wsGASPAR->State() == 7; });
    }
    QColor colour() const { return window->cmdGASPARCONNECT->palette().color(QPalette::Button); }

    QTemporaryDir dir;
    LoopbackServer server;
};

} // namespace tarvosk::test
