#pragma once
// The one error type that handlers raise and the error trap reports: a classic runtime number and its text.
#include <stdexcept>
#include <string>

namespace tarvosk {

enum ErrorNumber : int {
    errOutOfMemory = 7,
    errSubscript = 9,      // a token or item that is not there
    errTypeMismatch = 13,  // text that is not a number where one is needed
    errBadFileNumber = 52, // a read or write on a file that never opened
    errFileNotFound = 53,
    errDeviceIO = 57,     // the system took less than asked, or failed the transfer
    errInputPastEnd = 62, // reading a line from an empty file
    errPathAccess = 75,
    errInvalidPattern = 93,
    errInvalidProperty = 380,
    errPortOpenFailed = 8002, // the serial device could not be opened
    errPortSetting = 8015,    // the serial device refused a line setting
    errSocketState = 40006,   // a send while the socket cannot take it
    errFault = 65535,         // a processor fault caught by the fault guard
};

class RunError : public std::runtime_error {
  public:
    RunError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }
    std::string description() const { return what(); }

  private:
    int number_;
};

} // namespace tarvosk
