/*
 * Starts a program for a test and keeps it running in a process group of its own until Kill or the
 * destructor ends the group. The constructor learns whether exec worked through a close-on-exec
 * pipe. A successful exec closes the child's write end, so the parent's read returns 0; a failed
 * exec writes one byte before exiting with 127.
 */
#include "BackgroundProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& display) {
    // The pipe's write end closes when the program replaces the child, or when it ends.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        // A group of its own lets Kill reach the program's descendants through the negative pid.
        setpgid(0, 0);
        setenv("DISPLAY", display.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        const char failed = 1;
        (void)!write(started[1], &failed, 1);
        _exit(127);
    }
    close(started[1]);
    char failed = 0;
    // The read blocks until exec succeeds or the child exits, so the constructor returns only once
    // the program runs.
    const bool execFailed = pid_ > 0 && read(started[0], &failed, 1) == 1;
    close(started[0]);
    if (pid_ < 0 || execFailed) {
        // The failed child is reaped before throwing, so it does not stay behind as a zombie.
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        throw std::runtime_error("cannot start " + program);
    }
}

BackgroundProgram::~BackgroundProgram() { Kill(); }

void BackgroundProgram::Kill() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // The reset makes any later Kill, including the destructor's, return at once.
    pid_ = -1;
}
