#include "platform/serial_control.h"

#include "platform/run_error.h"

#include <QStringList>

#ifdef __linux__
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#endif

namespace tarvosk {

namespace {

struct Line {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data = QSerialPort::Data8;
};

bool parseLine(const std::string& text, Line& line)
{
    const QStringList parts = QString::fromStdString(text).split(',');
    if (parts.size() != 4) {
        return false;
    }
    bool ok = false;
    line.baud = parts[0].toInt(&ok);
    if (!ok || line.baud <= 0) {
        return false;
    }
    const QString parity = parts[1].toUpper();
    if (parity == "N")
        line.parity = QSerialPort::NoParity;
    else if (parity == "E")
        line.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        line.parity = QSerialPort::OddParity;
    else if (parity == "M")
        line.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        line.parity = QSerialPort::SpaceParity;
    else
        return false;
    if (parts[2] == "7")
        line.data = QSerialPort::Data7;
    else if (parts[2] == "8")
        line.data = QSerialPort::Data8;
    else
        return false;
    return parts[3] == "1";
}

// A pseudo-terminal has no wire: Linux keeps it at 8 data bits without parity whatever is asked, and the
// C library then reports the request as invalid. Framing means nothing there, so it is not an error.
bool isPseudoTerminal(int fd)
{
#ifdef __linux__
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143; // the Unix98 pty slaves
#else
    (void)fd;
    return false;
#endif
}

// Qt sets the stick bit for mark and space parity but never clears it, and the device keeps it across
// opens: after one Mark, an Even line would run with space parity. Put it right ourselves.
bool clearStaleStickParity(int fd, QSerialPort::Parity parity)
{
#ifdef __linux__
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) {
        return false;
    }
    const bool stick = parity == QSerialPort::MarkParity || parity == QSerialPort::SpaceParity;
    if (((t.c_cflag & CMSPAR) != 0) == stick) {
        return true;
    }
    t.c_cflag = stick ? (t.c_cflag | CMSPAR) : (t.c_cflag & ~tcflag_t{CMSPAR});
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
#else
    (void)fd;
    (void)parity;
    return true;
#endif
}

} // namespace

SerialControl::SerialControl(const PortMap& ports, QObject* parent) : QObject(parent), ports_(ports)
{
    connect(&port_, &QSerialPort::readyRead, this, &SerialControl::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialControl::onError);
}

void SerialControl::setSettings(const std::string& settings)
{
    Line line;
    if (!parseLine(settings, line)) {
        throw RunError(errInvalidProperty, "Invalid property value: serial settings '" + settings + "'");
    }
    settings_ = settings;
}

void SerialControl::setCommPort(int16_t port)
{
    if (port < 1 || port > 16) {
        throw RunError(errInvalidProperty, "Invalid property value: port number " + std::to_string(port));
    }
    commPort_ = port;
}

void SerialControl::setPortOpen(bool open)
{
    if (!open) {
        if (port_.isOpen()) {
            port_.close();
        }
        return;
    }
    if (port_.isOpen()) {
        throw RunError(8005, "Port already open");
    }
    Line line;
    parseLine(settings_, line); // settings_ was checked when it was set
    const std::string device = ports_.device(commPort_);
    port_.setPortName(QString::fromStdString(device));
    if (!port_.open(QIODevice::ReadWrite)) {
        const std::string reason = port_.errorString().toStdString();
        port_.clearError();
        throw RunError(errPortOpenFailed,
                       "Cannot open port " + std::to_string(commPort_) + " (" + device + "): " + reason);
    }
    deviceGone_ = false;
    // 14400 and 28800 have no fixed setting here; Qt sets them as arbitrary rates.
    bool ok = port_.setBaudRate(line.baud) && port_.setStopBits(QSerialPort::OneStop) &&
              port_.setFlowControl(QSerialPort::NoFlowControl);
    if (ok) {
        const bool data = port_.setDataBits(line.data);
        const int fd = static_cast<int>(port_.handle());
        const bool parity = port_.setParity(line.parity);
        const bool stick = clearStaleStickParity(fd, line.parity);
        ok = (data && parity && stick) || isPseudoTerminal(fd);
    }
    if (!ok) {
        const std::string reason = port_.errorString().toStdString();
        port_.close();
        port_.clearError();
        throw RunError(errPortSetting, "Cannot set " + settings_ + " on port " + std::to_string(commPort_) + " (" +
                                           device + "): " + reason);
    }
}

bool SerialControl::portOpen() const
{
    return port_.isOpen();
}

QByteArray SerialControl::Input()
{
    return port_.isOpen() ? port_.readAll() : QByteArray();
}

void SerialControl::redeliver()
{
    if (port_.isOpen() && port_.bytesAvailable() > 0) {
        onReadyRead();
    }
}

void SerialControl::onReadyRead()
{
    if (RThreshold < 1) {
        return;
    }
    commEvent_ = comEvReceive;
    emit OnComm();
}

void SerialControl::onError(QSerialPort::SerialPortError error)
{
    // The device went away (USB adapter pulled, pty master closed). Qt reports that as a resource error
    // or, when the read sees end of file, as a read error while its notifier keeps firing: either way the
    // port must close or the event loop spins. Stop then finds it closed and only restores the controls.
    // The close is queued: this runs inside the port's own read notification.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen() || deviceGone_) {
        return;
    }
    deviceGone_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!deviceGone_ || !port_.isOpen()) {
                return;
            }
            port_.close();
            port_.clearError();
            commEvent_ = comEventDeviceGone;
            emit OnComm();
        },
        Qt::QueuedConnection);
}

} // namespace tarvosk
