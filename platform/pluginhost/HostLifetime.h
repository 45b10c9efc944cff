#pragma once

#include <sys/types.h>

// The plug-in host's lifetime: nothing that the library it loads starts outlives the host,
// and the host does not outlive the program that started it.

/// Makes this process the keeper of every process that the library it is about to load
/// starts: each stays below it whatever process group or session it moves to, and is
/// ended by EndEverythingBelow, which also runs when `caller`, the program that started
/// this one, ends, or when this one is told to end (SIGTERM, SIGINT, SIGHUP); this process
/// then ends too. A reader of standard output that has gone no longer ends it. False when
/// `caller` has gone already.
bool KeepEverythingBelow(pid_t caller);

/// Ends and reaps every process below this one.
void EndEverythingBelow();
