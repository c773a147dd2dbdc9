#pragma once
// The graphics server's side of the link for the output tests: a listener on 127.0.0.1, port 0, that
// accepts the window's connections and keeps what arrives; plus an FT file fixture in a temporary folder.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "support/window_fixture.h"

namespace tarvosk::test {

class AmcpServer {
  public:
    AmcpServer() { server_.listen(QHostAddress::LocalHost, 0); }

    bool listening() const { return server_.isListening(); }
    QString port() const { return QString::number(server_.serverPort()); }

    // Waits for the next connection from the window and takes it.
    bool accept(int timeoutMs = 5000)
    {
        if (!waitUntil([&] { return server_.hasPendingConnections(); }, timeoutMs)) {
            return false;
        }
        clients_.emplace_back(server_.nextPendingConnection());
        return clients_.back() != nullptr;
    }
    bool hasPendingConnection()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return server_.hasPendingConnections();
    }
    // The server ends the current connection.
    void closeClient()
    {
        pump();
        if (!clients_.empty()) {
            clients_.back()->disconnectFromHost();
        }
    }
    // Everything received on every connection so far.
    QByteArray received()
    {
        pump();
        return received_;
    }
    // Waits until exactly this much has arrived, then a little longer to see that nothing more follows.
    bool receivedBecomes(const QByteArray& expected)
    {
        const bool arrived = waitUntil([&] { return received().size() >= expected.size(); }, 3000);
        spin(30);
        return arrived && received() == expected;
    }

  private:
    void pump()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (auto& c : clients_) {
            received_ += c->readAll();
        }
    }

    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> clients_;
    QByteArray received_;
};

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
    AmcpServer server;
};

} // namespace tarvosk::test
