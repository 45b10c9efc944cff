#pragma once

#include <sys/types.h>

// Ending a process together with everything below it, whatever process group or session
// each has moved to, however many there are. The plug-in host uses it too, which does
// without the C++ run-time, and a forked call also from a signal handler.

enum class TreeRoot {
    Included,  ///< the root is stopped first and killed last
    Spared,    ///< the root is left alone: the calling process ends what lies below it
};

/// Stops every process below `root` (found through each one's children, again and again
/// until no new one turns up, so that none can start another meanwhile), then kills each
/// by its number. Nothing is reaped here. A process whose parent is killed before it moves
/// to the nearest child subreaper above it: the root should be one, or be stopped, so that
/// a straggler found only then is still found below it. Safe in a signal handler.
void KillProcessTree(pid_t root, TreeRoot rootToo);

/// Ends every process below this one and reaps each, until none is left: for a child
/// subreaper, to which the children of those it kills come. Returns once this process has
/// no child. Safe in a signal handler.
void EndEverythingBelow();
