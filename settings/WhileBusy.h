#pragma once

#include <functional>

/// Runs `work` on a thread of its own and returns once it has ended, passing on its
/// exception. Meanwhile the windows keep painting and their timers keep running, the
/// mouse shows the busy cursor, and every key, click, drop and close that the user
/// makes is dropped: none of them acts, then or afterwards. So is what the user began
/// just before: a button held with the mouse comes up, a scroll-bar arrow held so stops
/// repeating, and a button that an accelerator clicks a moment after the key comes up
/// without acting. `work` must not
/// touch any window.
void RunWhileBusy(const std::function<void()>& work);
