#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// A program left running while the object lives: started with `args` in this process's
/// environment with DISPLAY set to `display`, in a process group of its own, its standard
/// error on /dev/null. The constructor returns once the program runs, and raises
/// std::runtime_error when it does not start; the group is killed when the object goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args, const std::string& display);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    /// Kills the group at once, as a crash or a lost display would end it, and reaps the
    /// program.
    void Kill();

private:
    pid_t pid_ = -1;
};
