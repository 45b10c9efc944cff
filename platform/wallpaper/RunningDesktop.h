#pragma once

#include <optional>
#include <string>

/// The settings profile of the desktop that the desktop program `program` ("pcmanfm-qt",
/// "pcmanfm") draws for this session: a process of this user that runs `program`, was
/// started with "--desktop" and has this process's DISPLAY (the screen number aside).
/// The name its "--profile" or "-p" argument gives, "default" without one; nothing when
/// no such desktop runs, as when another program draws this session's desktop.
std::optional<std::string> RunningDesktopProfile(const std::string& program);
