#pragma once

#include <sys/types.h>

/// Runs `calls(context)`, which ends its process itself, in a process of its own below
/// this one, and gives the exit status that process ends with (EXIT_FAILURE when a signal
/// ended it). This process runs none of the library's code: it keeps every process the
/// library starts in its tree, whatever process group or session they move to, ends them
/// all once the calls have ended, and ends with `caller`, the program that started it,
/// taking them along. With `caller` already gone nothing is called.
int RunCallsWatched(pid_t caller, void (*calls)(void* context), void* context);
