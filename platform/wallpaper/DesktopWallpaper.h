#pragma once

#include <chrono>
#include <string>

#include "core/Exceptions.h"

/// Makes `file`, a BMP file whatever its name, the desktop background in the style
/// stored under HKEY_CURRENT_USER\Control Panel\Desktop ("TileWallpaper",
/// "Wallpaperstyle") and records it there as "Wallpaper" once the desktop took it. The
/// desktop that XDG_CURRENT_DESKTOP names first gets it through its own interface:
/// GSettings on the GNOME family, its settings daemon on XFCE, its shell on KDE Plasma,
/// its desktop program on LXQt and LXDE. Without such a desktop, or when the GNOME
/// family's settings are not installed, the X11 root window gets it when DISPLAY is set.
/// False, and nothing said, when there is neither such a desktop nor DISPLAY, or the file
/// is no BMP picture. Raises EDesktopWallpaper when a desktop was there but did not take
/// the picture: its interface's module is missing, it refused, it did not answer within
/// kDesktopTimeLimit, or (LXQt, LXDE) its desktop program draws no desktop in this
/// session; also when LXQt took it but its desktop's settings could not keep it.
bool SetDesktopWallpaper(const std::string& file);

/// A desktop that did not take the wallpaper; the message says why.
class EDesktopWallpaper : public Exception {
public:
    using Exception::Exception;
};

/// The longest the desktop may take to take the wallpaper: its interface is asked from a
/// child process, which is ended at the limit.
inline constexpr std::chrono::seconds kDesktopTimeLimit{25};
/// Tests may shorten the time limit through this environment variable (in milliseconds).
inline constexpr char kDesktopTimeLimitVariable[] = "MOSV_TEST_DESKTOP_TIME_LIMIT";

inline constexpr char kDesktopDidNotAnswer[] = "デスクトップが応答しないため、壁紙を設定できませんでした。";
inline constexpr char kDesktopRefused[] = "壁紙を設定できませんでした。";
inline constexpr char kDesktopNotRunning[] = "デスクトップが起動していないため、壁紙を設定できませんでした。";
