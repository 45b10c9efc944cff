#pragma once

#include <sys/types.h>

#include <string>

/// Stops the process that listens on a unix socket (SIGSTOP) for as long as the object
/// lives, and lets it go on afterwards. Its clients still connect, since the system
/// accepts connections for it, but never get an answer: a session bus or an X server that
/// hangs. Raises std::runtime_error when nobody listens there.
class StoppedListener {
public:
    explicit StoppedListener(const std::string& socketPath);
    ~StoppedListener();
    StoppedListener(const StoppedListener&) = delete;
    StoppedListener& operator=(const StoppedListener&) = delete;

private:
    pid_t pid_ = -1;
};

/// The socket of a session bus address such as "unix:path=/tmp/dbus-x,guid=...".
std::string SessionBusSocket(const std::string& address);

/// The socket of the local X display ":N".
std::string DisplaySocket(const std::string& display);
