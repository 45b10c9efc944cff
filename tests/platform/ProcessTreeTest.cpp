#include "process/ProcessTree.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "StartedScripts.h"
#include "TempFolder.h"

namespace {

using namespace std::chrono_literals;

// More processes on one level than a fixed count could keep, each with a child of its own:
// every one is found, however many come before it.
TEST(ProcessTree, EndsALargeTreeDownToItsLastProcess) {
    LeftoverProcesses leftovers;
    TempFolder work;
    const std::string started = work / "started", ready = work / "ready";
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Each subshell notes itself once its sleep runs, and waits for it.
    const pid_t root = StartProgram(
        "/bin/sh",
        {"-c", ": > '" + started + "'; for i in $(seq 700); do (sleep 1000 & echo >> '" + started + "'; wait) & done; "
               "while [ $(wc -l < '" + started + "') -lt 700 ]; do sleep 0.05; done; echo > '" + ready + "'; wait"},
        null);
    close(null);
    ASSERT_GT(root, 0);
    ASSERT_EQ(WaitForFile(ready), "\n");
    KillProcessTree(root, TreeRoot::Included);
    EXPECT_EQ(ExitCodeWithin(root, 10s), -1);
    // The children of the killed ones come to this process meanwhile, or nothing was missed.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
}

}  // namespace
