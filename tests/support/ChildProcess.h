#pragma once

#include <functional>

/// Runs `body` in a forked child and returns its result as the child's exit code, or
/// -1 when the child died otherwise. Keeps process-wide state that a library caches on
/// first use (GLib's settings store, its idea of XDG_CONFIG_HOME) out of the test process.
int RunInChild(const std::function<int()>& body);
