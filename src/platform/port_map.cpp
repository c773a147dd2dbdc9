/*
 * Settles the device name for a serial port number, where a stored mapping wins over the
 * platform's default. Arguments are read left to right, and the first bad one stops the reading
 * with an error text, leaving earlier mappings in the result.
 */
#include "platform/port_map.h"

namespace tarvosk {

std::string PortMap::device(int port) const
{
    if (auto it = devices_.find(port); it != devices_.end()) {
        return it->second;
    }
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

namespace {

std::optional<std::pair<int, std::string>> parseMapping(const std::string& text)
{
    const auto eq = text.find('=');
    // Text without "=" gives npos and fails here before text[0] is read, so an empty value is
    // fine; "12=x" fails with its "=" at 2, and "1=" for lack of a device.
    if (eq != 1 || text[0] < '1' || text[0] > '9' || text.size() == 2) {
        return std::nullopt;
    }
    return std::make_pair(text[0] - '0', text.substr(2));
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--port") {
            if (i + 1 == args.size()) {
                result.error = "--port needs a value N=DEVICE, for example --port 1=/dev/ttyUSB0";
                return result;
            }
            value = args[++i];
        } else if (args[i].rfind("--port=", 0) == 0) {
            value = args[i].substr(7);
        } else {
            result.error = "unknown argument '" + args[i] + "'; the only option is --port N=DEVICE";
            return result;
        }
        const auto mapping = parseMapping(value);
        if (!mapping) {
            result.error = "malformed --port value '" + value +
                           "': expected N=DEVICE with N from 1 to 9, for example --port 1=/dev/ttyUSB0";
            return result;
        }
        // A repeated N replaces the device given earlier.
        result.ports.map(mapping->first, mapping->second);
    }
    return result;
}

} // namespace tarvosk
