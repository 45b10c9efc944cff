/*
 * Finds the process behind a unix socket from a client connection's peer credentials, stops it
 * until the object goes, and waits until /proc reports it stopped. Helpers turn bus addresses and
 * displays into socket paths.
 */
#include "StoppedListener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

/// The process that made the listening socket at `path`, as a client's end of it says.
pid_t ListenerOf(const std::string& path) {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than sun_path leaves the zeroed last byte as the terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool found = client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (client >= 0) close(client);
    if (!found || peer.pid <= 0) throw std::runtime_error("nobody listens on " + path);
    return peer.pid;
}

char State(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    // rfind skips any ')' inside the name: in "1234 (Xvfb) T 1" the ')' is at 10 and the state
    // letter at 12.
    return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? '?' : line[nameEnd + 2];
}

}  // namespace

StoppedListener::StoppedListener(const std::string& socketPath) : pid_(ListenerOf(socketPath)) {
    kill(pid_, SIGSTOP);
    // Stopped once the system says so, so no client that comes later is answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (State(pid_) != 'T' && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StoppedListener::~StoppedListener() { kill(pid_, SIGCONT); }

std::string SessionBusSocket(const std::string& address) {
    const std::string key = "unix:path=";
    if (address.rfind(key, 0) != 0) throw std::runtime_error("not a socket path: " + address);
    // For "unix:path=/tmp/dbus-x,guid=ab" the comma is at 21, giving 11 characters, /tmp/dbus-x;
    // with no comma, find gives npos and the rest is taken.
    return address.substr(key.size(), address.find(',') - key.size());
}

std::string DisplaySocket(const std::string& display) { return "/tmp/.X11-unix/X" + display.substr(1); }
