/*
 * Wraps a TCP socket behind numbered states and thrown errors. Socket signals run in the
 * background of the calls: they count and discard incoming bytes and record how a connection
 * ended. State() combines those two flags with the socket's own state, and both connecting and
 * binding first wipe the previous connection and its flags.
 */
#include "platform/socket_control.h"

#include "platform/run_error.h"

namespace tarvosk {

SocketControl::SocketControl(QObject* parent) : QObject(parent)
{
    // Each line is one small write that must leave at once; the option needs a live socket, so set it
    // when the connection is made.
    connect(&socket_, &QTcpSocket::connected, this,
            [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { dropped_ += socket_.readAll().size(); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close by the peer also arrives as an error, so it is kept apart: State() then gives 8
        // rather than 9.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            peerClosed_ = true;
        } else {
            failed_ = true;
        }
    });
}

void SocketControl::Connect(const QString& host, const QString& port)
{
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    if (!ok || number == 0 || number > 65535) {
        throw RunError(errInvalidProperty, "Invalid property value: port '" + port.toStdString() + "'");
    }
    // Reached only with a valid port, so a bad one such as "0" or "70000" throws while the current
    // connection is still untouched.
    startOver();
    socket_.connectToHost(host.trimmed(), static_cast<quint16>(number));
}

void SocketControl::Bind(const QString& localIp, quint16 localPort)
{
    startOver();
    if (!socket_.bind(QHostAddress(localIp), localPort)) {
        throw RunError(errSocketState, "The socket could not be bound: " + socket_.errorString().toStdString());
    }
}

void SocketControl::startOver()
{
    // Abort comes first, so that nothing it triggers can leave a flag set for the next connection.
    // The dropped byte count carries on across connections.
    socket_.abort();
    failed_ = false;
    peerClosed_ = false;
}

int SocketControl::State() const
{
    switch (socket_.state()) {
    case QAbstractSocket::UnconnectedState:
        // The flags matter only once the socket is unconnected, and a failure outranks a close by
        // the peer.
        if (failed_) return sckError;
        return peerClosed_ ? sckClosing : sckClosed;
    case QAbstractSocket::HostLookupState: return sckResolvingHost;
    case QAbstractSocket::ConnectingState: return sckConnecting;
    case QAbstractSocket::ConnectedState: return sckConnected;
    case QAbstractSocket::BoundState: return sckOpen;
    case QAbstractSocket::ListeningState: return sckListening;
    case QAbstractSocket::ClosingState: return sckClosing;
    }
    return sckError;
}

void SocketControl::SendData(const std::string& bytes)
{
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        throw RunError(errSocketState, "Wrong protocol or connection state for the requested transaction or request");
    }
    const qint64 written = socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        throw RunError(errSocketState, "The connection refused the data: " + socket_.errorString().toStdString());
    }
    // Hand it to the kernel now rather than at the next event-loop turn: the clock must not lag.
    socket_.flush();
}

void SocketControl::Close()
{
    // Drops unsent bytes too, and State() gives 0 afterwards, even after an error.
    startOver();
}

} // namespace tarvosk
