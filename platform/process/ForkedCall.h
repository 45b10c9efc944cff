#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "process/StartedProgram.h"

/// A piece of this program run in a forked child of its own, so that whatever the piece
/// waits for outside (a desktop that does not answer, a display that has stopped) holds
/// the program only as long as it chooses. The child leaves no core file and leads a
/// process group of its own. Every process that the piece starts stays below the child,
/// whatever process group or session it moves to, and ends with it: when the piece is
/// done, when the child is ended, and when this program ends, by whatever signal (the
/// child then ends everything below it, then itself). Fork copies one thread only: start
/// it where the program has no other thread that the piece could need.
class ForkedCall {
public:
    using Clock = StartedProgram::Clock;

    /// Runs `body` in the child with the write end of the answer pipe; the child ends with
    /// the code `body` returns (1 when it raises). Raises Exception when no child starts.
    explicit ForkedCall(const std::function<int(int answer)>& body);
    /// Ends the child's group and reaps the child, unless Wait has done so.
    ~ForkedCall();
    ForkedCall(const ForkedCall&) = delete;
    ForkedCall& operator=(const ForkedCall&) = delete;

    /// What the child wrote until it closed its end of the pipe or ended. Nothing when
    /// `deadline` came first: the child and its group have then been ended.
    std::optional<std::string> Answer(Clock::time_point deadline);

    /// Waits for the child's end, without limit: for a child that waits for the user.
    void Wait();

private:
    std::optional<StartedProgram> child_;
    int answer_ = -1;
};
