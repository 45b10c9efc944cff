#pragma once

// The interface between SetDesktopWallpaper and the back-ends that need GIO or Xlib. Each
// is a module beside the programs, loaded only when its desktop is the one to set, so a
// run loads none of these libraries before it has a tile, and at most one back-end's,
// and only in the child process that SetDesktopWallpaper asks the desktop from.
// Each function returns 1 when the desktop took the picture, 0 when it did not or its
// interface is not there. `placement` is a WallpaperPlacement, `path` an absolute path.

inline constexpr char kGSettingsModule[] = "mosv_wallpaper_gsettings.so";
/// `desktop` is a GSettingsDesktop; returns a GSettingsOutcome, which tells a desktop whose
/// settings are not there from one whose settings refused.
extern "C" int MosvSetGSettingsWallpaper(int desktop, const char* path, int placement);

inline constexpr char kXfceModule[] = "mosv_wallpaper_xfce.so";
extern "C" int MosvSetXfceWallpaper(const char* path, int placement);

inline constexpr char kKdeModule[] = "mosv_wallpaper_kde.so";
extern "C" int MosvSetKdeWallpaper(const char* path, int placement);

inline constexpr char kX11Module[] = "mosv_wallpaper_x11.so";
/// `bgr` holds `height` rows of `width` blue, green, red pixels, top row first, unpadded.
extern "C" int MosvSetX11Wallpaper(const unsigned char* bgr, int width, int height, int placement);
