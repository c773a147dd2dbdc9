#pragma once
// The TCP client the handlers drive: connect (returns at once), the state numbers 0 to 9, send, close.
// Whatever the server sends is read and dropped so that nothing piles up.
#include <QObject>
#include <QTcpSocket>
#include <string>

namespace tarvosk {

class SocketControl : public QObject {
    Q_OBJECT
  public:
    enum State {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9,
    };

    explicit SocketControl(QObject* parent = nullptr);

    // Starts connecting and returns at once. A port text that is not a port number raises RunError 380.
    void Connect(const QString& host, const QString& port);
    // Binds to a local address without connecting (state 1, open).
    void Bind(const QString& localIp, quint16 localPort = 0);
    int State() const;
    // Hands the bytes over in one call; raises RunError 40006 when the socket is not connected.
    void SendData(const std::string& bytes);
    void Close();

    qint64 bytesDropped() const { return dropped_; }

  private:
    // Drops any connection and forgets how the last one ended.
    void startOver();

    QTcpSocket socket_;
    bool failed_ = false;     // the last connection was refused, failed or broke
    bool peerClosed_ = false; // the server closed the connection
    qint64 dropped_ = 0;
};

} // namespace tarvosk
