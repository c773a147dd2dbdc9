/*
 * Checks that a port number resolves to its numbered default device until it is mapped, and that
 * command-line options either fill the same map or yield a non-empty error text.
 */
#include <gtest/gtest.h>

#include "platform/port_map.h"

using tarvosk::parseCommandLine;

TEST(PortMap, DefaultDevicesFollowPortNumber)
{
    tarvosk::PortMap map;
    EXPECT_EQ(map.device(1), "/dev/ttyS0");
    EXPECT_EQ(map.device(9), "/dev/ttyS8");
    map.map(1, "/dev/ttyUSB0");
    EXPECT_EQ(map.device(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.device(2), "/dev/ttyS1");
}

TEST(PortMap, CommandLineMapsRepeatedOptions)
{
    // The joined form contains two equals signs: the first ends the option name, the second
    // separates port from device.
    const auto cmd = parseCommandLine({"--port", "1=/dev/pts/7", "--port=3=/dev/ttyUSB1"});
    ASSERT_EQ(cmd.error, "");
    EXPECT_EQ(cmd.ports.device(1), "/dev/pts/7");
    EXPECT_EQ(cmd.ports.device(3), "/dev/ttyUSB1");
}

TEST(PortMap, MalformedOptionsAreErrors)
{
    // Ports 0 and 10 lie just outside the accepted 1 to 9.
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},       {"--port", "0=/dev/x"}, {"--port", "10=/dev/x"}, {"--port", "1"},
        {"--port", "1="}, {"--port", "x=/dev/x"}, {"--verbose"},           {"/dev/ttyS0"},
    };
    for (const auto& args : bad) {
        EXPECT_NE(parseCommandLine(args).error, "") << args.back();
    }
}
