#pragma once
// Which device stands for serial port n: COMn on Windows, /dev/ttyS(n-1) elsewhere, unless mapped with
// --port N=DEVICE on the command line.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvosk {

class PortMap {
  public:
    void map(int port, std::string device) { devices_[port] = std::move(device); }
    std::string device(int port) const;

  private:
    std::map<int, std::string> devices_;
};

struct CommandLine {
    PortMap ports;
    std::string error; // empty when the arguments were understood
};

// Reads "--port N=DEVICE" (also "--port=N=DEVICE"), repeatable, N from 1 to 9; anything else is an error.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace tarvosk
