#include "wallpaper/XfceWallpaper.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gio/gio.h>

#include <memory>
#include <vector>

#include "wallpaper/SessionBus.h"
#include "wallpaper/WallpaperModules.h"

namespace {

constexpr char kService[] = "org.xfce.Xfconf";
constexpr char kObject[] = "/org/xfce/Xfconf";
constexpr char kInterface[] = "org.xfce.Xfconf";
constexpr char kChannel[] = "xfce4-desktop";
constexpr char kImage[] = "last-image";

/// The desktop's own numbers for how a picture covers a monitor.
int ImageStyle(WallpaperPlacement placement) {
    switch (placement) {
    case WallpaperPlacement::Tiled:
        return 2;
    case WallpaperPlacement::Centred:
        return 1;
    case WallpaperPlacement::Stretched:
        return 3;
    }
    return 2;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A ".../last-image" property and the picture it names ("" for one the channel does not
/// hold yet).
struct ImageProperty {
    std::string property;
    std::string picture;
};

/// The ".../last-image" properties that the channel holds. False when the daemon could
/// not be reached; a channel that does not exist yet holds none.
bool StoredImageProperties(GDBusConnection* bus, std::vector<ImageProperty>& properties) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, kService, kObject, kInterface, "GetAllProperties", g_variant_new("(ss)", kChannel, "/backdrop"),
        G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, kSessionBusTimeout, nullptr, &error);
    if (!reply) {
        g_autofree char* name = g_dbus_error_get_remote_error(error);
        return name && g_str_has_prefix(name, "org.xfce.Xfconf.Error.");
    }
    g_autoptr(GVariantIter) entries = nullptr;
    g_variant_get(reply, "(a{sv})", &entries);
    const char* property = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(entries, "{&sv}", &property, &value))
        if (EndsWith(property, std::string("/") + kImage))
            properties.push_back({property, g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)
                                                ? g_variant_get_string(value, nullptr)
                                                : ""});
    return true;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

/// The workspace-0 ".../last-image" property of each monitor that the X server reports,
/// named as the desktop names it: by the screen's number and the monitor's name.
std::vector<ImageProperty> MonitorImageProperties() {
    std::vector<ImageProperty> properties;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XRRQueryExtension(display.get(), &eventBase, &errorBase) ||
        !XRRQueryVersion(display.get(), &major, &minor) || (major == 1 && minor < 5))
        return properties;
    const int screen = DefaultScreen(display.get());
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display.get(), RootWindow(display.get(), screen), True, &count);
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(display.get(), monitors[i].name);
        if (!name) continue;
        properties.push_back(
            {"/backdrop/screen" + std::to_string(screen) + "/monitor" + name + "/workspace0/" + kImage, ""});
        XFree(name);
    }
    if (monitors) XRRFreeMonitors(monitors);
    return properties;
}

bool SetProperty(GDBusConnection* bus, const std::string& property, GVariant* value) {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, kService, kObject, kInterface, "SetProperty",
        g_variant_new("(ssv)", kChannel, property.c_str(), value), nullptr, G_DBUS_CALL_FLAGS_NONE,
        kSessionBusTimeout, nullptr, nullptr);
    return reply != nullptr;
}

/// The absolute `path` spelt otherwise, naming the same file: "/pics/./tile.bmp".
std::string OtherSpelling(const std::string& path) {
    const std::size_t name = path.rfind('/') + 1;
    return path.substr(0, name) + "./" + path.substr(name);
}

}  // namespace

bool SetXfceWallpaper(const std::string& path, WallpaperPlacement placement) {
    // The daemon keeps only UTF-8 text.
    if (!g_utf8_validate(path.c_str(), static_cast<gssize>(path.size()), nullptr)) return false;
    g_autoptr(GDBusConnection) bus = SessionBus();
    std::vector<ImageProperty> images;
    if (!bus || !StoredImageProperties(bus, images)) return false;
    if (images.empty()) images = MonitorImageProperties();
    if (images.empty()) return false;

    for (const ImageProperty& image : images) {
        const std::string style = image.property.substr(0, image.property.size() - sizeof kImage + 1) + "image-style";
        if (!SetProperty(bus, style, g_variant_new_int32(ImageStyle(placement)))) return false;
        // The desktop loads a picture only when the property changes, and the tile keeps
        // its path from run to run: an unchanged path is first given spelt otherwise. Each
        // step leaves the desktop a picture, the old one or the new tile, should the run be
        // cut short after it.
        if (image.picture == path && !SetProperty(bus, image.property, g_variant_new_string(OtherSpelling(path).c_str())))
            return false;
        if (!SetProperty(bus, image.property, g_variant_new_string(path.c_str()))) return false;
    }
    return true;
}

extern "C" int MosvSetXfceWallpaper(const char* path, int placement) {
    try {
        return SetXfceWallpaper(path, static_cast<WallpaperPlacement>(placement));
    } catch (...) {
        return 0;
    }
}
