#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"

/// What RunWithin saw.
struct TimedOutcome {
    ProgramOutcome program;  // exit code -1 also when it was ended at the limit
    std::chrono::steady_clock::duration took{};  // until it ended and its standard error closed
};

/// Runs `program` with `args` in this process's environment and reads its standard error.
/// A program that has not ended within `limit` is ended with every process of its group,
/// so a test that meets a hang fails instead of hanging.
TimedOutcome RunWithin(std::chrono::seconds limit, const std::string& program,
                       const std::vector<std::string>& args = {});
