#pragma once
// A real pseudo-terminal for serial tests: the window opens the slave path, the test writes the master.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvosk::test {

class Pty {
  public:
    Pty();  // opens a raw pty; throws std::runtime_error when none can be had
    ~Pty(); // closes the master if still open
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slavePath() const { return slave_; }
    void write(const std::vector<std::uint8_t>& bytes);
    void write(const std::string& bytes);
    // Closing the master makes the device vanish for whoever holds the slave.
    void closeMaster();
    int masterFd() const { return master_; }

  private:
    int master_ = -1;
    int keepSlave_ = -1; // held open until the window opens it, so settings stick and no hang-up is seen
    std::string slave_;
};

} // namespace tarvosk::test
