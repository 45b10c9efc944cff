#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// A session bus of its own for as long as the object lives: dbus-run-session around
/// `command`, which must print one line once it is ready and run until its standard input
/// closes. Without a command, a shell that prints the bus's address does so. Services
/// that the bus starts on demand (the XFCE settings daemon) get this process's
/// environment. Raises std::runtime_error when the bus does not start.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(std::vector<std::string> command = {});
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    /// The line the command printed: for the default command, the bus's address.
    const std::string& ReadyLine() const { return readyLine_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string readyLine_;
};
