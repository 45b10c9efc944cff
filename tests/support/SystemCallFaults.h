#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ChildProcess.h"

// Faults of the disk and the file system as the kernel gives them, made in this process by
// a system call filter that stays for the process's life: call these in a child
// (RunInChild). Each returns false when the kernel refuses the filter.

/// Makes this process's disk fail to read from byte `offset` of a file on: every read
/// there fails with EIO, as a damaged sector makes it.
bool FailReadsFrom(std::uint32_t offset);

/// Makes this process's file system refuse files without a name, as some file systems
/// do: every open asking for one fails with EOPNOTSUPP.
bool ForbidUnnamedFiles();

/// Runs `body` in a child whose disk fails to read from byte `offset` of a file on, and
/// says what it did: "raised the error" when it raised an `Expected` whose message is
/// `message`; otherwise "raised no error", "raised another message" (the message goes to
/// standard error), "raised another exception" or "no failing reads".
template <typename Expected>
std::string WhenReadsFailFrom(std::uint32_t offset, const std::function<void()>& body, const std::string& message) {
    const int outcome = RunInChild([&] {
        if (!FailReadsFrom(offset)) return 4;
        try {
            body();
        } catch (const Expected& e) {
            if (e.what() == message) return 0;
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        } catch (...) {
            return 3;
        }
        return 1;
    });
    const char* const outcomes[] = {"raised the error", "raised no error", "raised another message",
                                    "raised another exception", "no failing reads"};
    return outcome >= 0 && outcome <= 4 ? outcomes[outcome] : "died";
}
