#include "PrivateSessionBus.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

PrivateSessionBus::PrivateSessionBus(std::vector<std::string> command) {
    if (command.empty()) command = {"sh", "-c", "echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"};
    int toCommand[2], fromCommand[2];
    if (pipe(toCommand) != 0) throw std::runtime_error("pipe failed");
    if (pipe(fromCommand) != 0) {
        close(toCommand[0]);
        close(toCommand[1]);
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
        // A group of its own below the test, which the kernel never counts as orphaned, so
        // a server stopped to play a hung one stays stopped whatever else ends meanwhile.
        setpgid(0, 0);
        dup2(toCommand[0], STDIN_FILENO);
        dup2(fromCommand[1], STDOUT_FILENO);
        // The bus and the services it starts talk about themselves on standard error.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
        for (const int fd : {toCommand[0], toCommand[1], fromCommand[0], fromCommand[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(toCommand[0]);
    close(fromCommand[1]);
    input_ = toCommand[1];
    char c;
    while (read(fromCommand[0], &c, 1) == 1 && c != '\n') readyLine_ += c;
    close(fromCommand[0]);
    if (pid_ < 0 || readyLine_.empty()) {
        close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the private session bus did not start");
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    // The command ends with its input; dbus-run-session then ends the bus.
    close(input_);
    waitpid(pid_, nullptr, 0);
}
