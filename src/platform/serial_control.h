#pragma once
// The serial control the handlers drive: the properties they set, PortOpen, the communication event and
// one read of everything waiting. Raw 8-bit, one stop bit, no flow control, null bytes kept.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <cstdint>
#include <string>

#include "platform/port_map.h"

namespace tarvosk {

class SerialControl : public QObject {
    Q_OBJECT
  public:
    static constexpr int comEvReceive = 2;
    static constexpr int comEventDeviceGone = 1010; // our own: the device vanished while open

    explicit SerialControl(const PortMap& ports, QObject* parent = nullptr);

    int InputMode = 0;  // 1 = binary
    int RThreshold = 0; // 1 = an event as soon as a byte waits
    int InputLen = 0;   // 0 = a read takes everything

    // Raise RunError 380 when the text is not "speed,parity,data,stop" with values this line can take.
    void setSettings(const std::string& settings);
    const std::string& settings() const { return settings_; }
    void setCommPort(int16_t port);
    int16_t commPort() const { return commPort_; }

    // Opening raises RunError 8002 with the device and the reason when the device cannot be opened.
    void setPortOpen(bool open);
    bool portOpen() const;

    int CommEvent() const { return commEvent_; }
    // Everything received and not yet read, in arrival order.
    QByteArray Input();

    // The device path that port n stands for.
    std::string devicePath(int16_t port) const { return ports_.device(port); }

    // After a trap box has held the handler back: raise the receive event again if bytes wait.
    void redeliver();

  signals:
    void OnComm();

  private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    const PortMap& ports_;
    QSerialPort port_;
    std::string settings_ = "9600,N,8,1";
    int16_t commPort_ = 1;
    int commEvent_ = 0;
    bool deviceGone_ = false; // a close is queued for a device that went away
};

} // namespace tarvosk
