#pragma once
// The graphics server's side of the link for the tests: a listener on 127.0.0.1, port 0, that takes the
// window's connections when told to and keeps every byte that arrives on any of them, in arrival order.
// It can answer each CR LF line as the server does.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "support/window_fixture.h"

namespace tarvosk::test {

class LoopbackServer {
  public:
    LoopbackServer() { server_.listen(QHostAddress::LocalHost, 0); }

    bool listening() const { return server_.isListening(); }
    QString port() const { return QString::number(server_.serverPort()); }

    // From now on every complete line received on a connection is answered on it with this reply.
    void answerEachLine(const QByteArray& reply) { reply_ = reply; }

    // Waits for the next connection from the window and takes it.
    bool accept(int timeoutMs = 5000)
    {
        if (!waitUntil([&] { return server_.hasPendingConnections(); }, timeoutMs)) {
            return false;
        }
        return take();
    }
    // Connects the window's socket here and waits until both ends see the connection.
    bool connect(frmMAIN& w)
    {
        pump(); // keep what the previous connection delivered
        w.wsGASPAR->Connect("127.0.0.1", port());
        if (!waitUntil([&] { return w.wsGASPAR->State() == 7 && server_.hasPendingConnections(); })) {
            return false;
        }
        return take();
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
            clients_.back().socket->disconnectFromHost();
        }
    }

    // Everything received on every connection so far.
    QByteArray received()
    {
        pump();
        return received_;
    }
    // The same, cut at CR LF (the CR LF kept); an unfinished last line is left out.
    QList<QByteArray> lines()
    {
        pump();
        QList<QByteArray> out;
        qsizetype from = 0;
        for (qsizetype at; (at = received_.indexOf("\r\n", from)) >= 0; from = at + 2) {
            out << received_.mid(from, at + 2 - from);
        }
        return out;
    }
    bool waitForLines(qsizetype n, int timeoutMs = 5000)
    {
        return waitUntil([&] { return lines().size() >= n; }, timeoutMs);
    }
    // Waits until exactly this much has arrived, then a little longer to see that nothing more follows.
    bool receivedBecomes(const QByteArray& expected)
    {
        const bool arrived = waitUntil([&] { return received().size() >= expected.size(); }, 3000);
        spin(30);
        return arrived && received() == expected;
    }

  private:
    struct Client {
        std::unique_ptr<QTcpSocket> socket;
        QByteArray unanswered; // the part after the last line answered
    };

    bool take()
    {
        QTcpSocket* socket = server_.nextPendingConnection();
        if (socket == nullptr) {
            return false;
        }
        const std::size_t index = clients_.size();
        clients_.push_back({std::unique_ptr<QTcpSocket>(socket), {}});
        // Read as bytes arrive, so that answers go back while the window is still sending.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, index] { read(clients_[index]); });
        read(clients_.back());
        return true;
    }
    void read(Client& client)
    {
        const QByteArray bytes = client.socket->readAll();
        received_ += bytes;
        if (reply_.isEmpty()) {
            return;
        }
        client.unanswered += bytes;
        for (qsizetype end; (end = client.unanswered.indexOf("\r\n")) >= 0;) {
            client.unanswered.remove(0, end + 2);
            client.socket->write(reply_);
        }
    }
    void pump()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (Client& c : clients_) {
            read(c);
        }
    }

    QTcpServer server_;
    QByteArray received_;
    QByteArray reply_;
    std::vector<Client> clients_; // last, so that the sockets go before the listener that parents them
};

} // namespace tarvosk::test
