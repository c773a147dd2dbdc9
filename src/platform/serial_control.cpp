#include "platform/serial_control.h"

#include "platform/run_error.h"

#include <QStringList>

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
    if (parity == "N") line.parity = QSerialPort::NoParity;
    else if (parity == "E") line.parity = QSerialPort::EvenParity;
    else if (parity == "O") line.parity = QSerialPort::OddParity;
    else if (parity == "M") line.parity = QSerialPort::MarkParity;
    else if (parity == "S") line.parity = QSerialPort::SpaceParity;
    else return false;
    if (parts[2] == "7") line.data = QSerialPort::Data7;
    else if (parts[2] == "8") line.data = QSerialPort::Data8;
    else return false;
    return parts[3] == "1";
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
    // 14400 and 28800 have no fixed setting here; Qt sets them as arbitrary rates.
    const bool ok = port_.setBaudRate(line.baud) && port_.setParity(line.parity) && port_.setDataBits(line.data) &&
                    port_.setStopBits(QSerialPort::OneStop) && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const std::string reason = port_.errorString().toStdString();
        port_.close();
        port_.clearError();
        throw RunError(errPortSetting, "Cannot set " + settings_ + " on port " + std::to_string(commPort_) + " (" +
                                           device + "): " + reason);
    }
}

bool SerialControl::portOpen() const { return port_.isOpen(); }

QByteArray SerialControl::Input() { return port_.isOpen() ? port_.readAll() : QByteArray(); }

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
    switch (error) {
    case QSerialPort::NoError: return;
    case QSerialPort::ResourceError:
        // The device went away (USB adapter pulled): close it so that the notifier stops firing; Stop then
        // finds the port closed and only restores the controls.
        if (port_.isOpen()) {
            port_.close();
        }
        commEvent_ = comEventDeviceGone;
        break;
    default: return;
    }
    port_.clearError();
    emit OnComm();
}

} // namespace tarvosk
