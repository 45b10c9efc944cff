#pragma once

#include <sys/types.h>

// The plug-in host's lifetime: nothing that the library it loads starts outlives the host,
// and the host does not outlive the program that started it.

/// Starts the process that runs the library, below this one, and returns in that process
/// only. This process, the keeper, never runs code of the library, so whatever the library
/// does it stays: every process that the library starts, whatever process group or session
/// it moves to and whether it starts as the library's child or sibling, stays below it.
/// Once the library's process has ended, by any way, or `caller`, the program that started
/// the host, has ended, or this process is told to end (SIGTERM, SIGINT, SIGHUP), it ends
/// and reaps every process below it, writes on `report` how the library's process ended
/// (PluginStream.h) and ends: with 0 when the library's process ended with 0, else with 1.
/// When no process can be started for the library, the report says so. The library's
/// process ends with this one (SIGKILL, which no library can catch) and ignores a reader
/// of standard output that has gone.
void RunBelowKeeper(pid_t caller, int report);
