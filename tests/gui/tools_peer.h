#pragma once
// A graphics-server stand-in on 127.0.0.1, port 0: accepts the window's connection and collects its lines.
#include <QTcpServer>
#include <QTcpSocket>

#include "support/window_fixture.h"

namespace tarvosk::test {

class LinePeer {
  public:
    LinePeer() { server_.listen(QHostAddress::LocalHost, 0); }

    bool listening() const { return server_.isListening(); }
    QString port() const { return QString::number(server_.serverPort()); }

    // Connects the window's socket and waits until both ends see the connection.
    bool connect(frmMAIN &w) {
        pump(); // keep what the previous connection delivered
        w.wsGASPAR->Connect("127.0.0.1", port());
        if (!waitUntil([&] { return w.wsGASPAR->State() == 7 && server_.hasPendingConnections(); })) {
            return false;
        }
        conn_ = server_.nextPendingConnection();
        return conn_ != nullptr;
    }

    // Everything received so far on every accepted connection, cut at CR LF (the CR LF kept).
    QList<QByteArray> lines() {
        pump();
        QList<QByteArray> out;
        qsizetype from = 0;
        for (qsizetype at; (at = received_.indexOf("\r\n", from)) >= 0; from = at + 2) {
            out << received_.mid(from, at + 2 - from);
        }
        return out;
    }
    QByteArray received() {
        pump();
        return received_;
    }
    bool waitForLines(int n) {
        return waitUntil([&] { return lines().size() >= n; });
    }

  private:
    void pump() {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (conn_ != nullptr) {
            received_ += conn_->readAll();
        }
    }

    QTcpServer server_;
    QTcpSocket *conn_ = nullptr;
    QByteArray received_;
};

} // namespace tarvosk::test
