#include "wallpaper/XfceWallpaper.h"

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PrivateSessionBus.h"
#include "TempConfigHome.h"
#include "XvfbServer.h"

namespace {

constexpr char kChannel[] = "xfce4-desktop";

/// The real settings daemon, started on demand on a bus of its own, with its settings
/// files under a private XDG_CONFIG_HOME, and an X server whose monitors it is to cover.
class XfceWallpaper : public ::testing::Test {
protected:
    XfceWallpaper() : connection_(g_dbus_connection_new_for_address_sync(
                          bus_.ReadyLine().c_str(),
                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)) {}
    ~XfceWallpaper() override {
        if (connection_) g_object_unref(connection_);
    }

    GVariant* Call(const char* method, GVariant* parameters) {
        return g_dbus_connection_call_sync(connection_, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                           method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                           nullptr);
    }
    void Store(const std::string& property, GVariant* value) {
        g_autoptr(GVariant) reply = Call("SetProperty", g_variant_new("(ssv)", kChannel, property.c_str(), value));
        ASSERT_NE(reply, nullptr) << property;
    }
    /// The property's value as GVariant text ('text', 2), or "missing".
    std::string Stored(const std::string& property) {
        g_autoptr(GVariant) reply = Call("GetProperty", g_variant_new("(ss)", kChannel, property.c_str()));
        if (!reply) return "missing";
        g_autoptr(GVariant) value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_autofree char* text = g_variant_print(value, FALSE);
        return text;
    }

    XvfbServer server_{64, 48};
    ScopedEnvironment display_{"DISPLAY", server_.Name().c_str()};
    TempConfigHome config_;
    // The desktop's package gives the channel defaults in the system's settings folders;
    // this daemon has only what a test stores.
    TempFolder systemConfig_;
    ScopedEnvironment systemDefaults_{"XDG_CONFIG_DIRS", systemConfig_.Path().c_str()};
    PrivateSessionBus bus_;
    ScopedEnvironment address_{"DBUS_SESSION_BUS_ADDRESS", bus_.ReadyLine().c_str()};
    GDBusConnection* connection_;
    const std::string tile_ = "/pics/my tile.bmp";
};

TEST_F(XfceWallpaper, AnEmptyChannelGetsEveryMonitorTheXServerReports) {
    ASSERT_NE(connection_, nullptr);
    const std::string first = "/backdrop/screen0/monitorscreen/workspace0/";
    ASSERT_TRUE(SetXfceWallpaper(tile_, WallpaperPlacement::Tiled));
    EXPECT_EQ(Stored(first + "last-image"), "'" + tile_ + "'");
    EXPECT_EQ(Stored(first + "image-style"), "2");

    // A second monitor on the right half of the screen, and the channel emptied again.
    Display* display = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(display, nullptr);
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    monitor->name = XInternAtom(display, "DP-2", False);
    monitor->x = 32;
    monitor->width = 32;
    monitor->height = 48;
    monitor->mwidth = 100;
    monitor->mheight = 150;
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XFree(monitor);
    XSync(display, False);
    XCloseDisplay(display);
    g_autoptr(GVariant) reset = Call("ResetProperty", g_variant_new("(ssb)", kChannel, "/backdrop", TRUE));
    ASSERT_NE(reset, nullptr);

    const std::string second = "/backdrop/screen0/monitorDP-2/workspace0/";
    ASSERT_TRUE(SetXfceWallpaper(tile_, WallpaperPlacement::Stretched));
    for (const std::string& monitorPath : {first, second}) {
        SCOPED_TRACE(monitorPath);
        EXPECT_EQ(Stored(monitorPath + "last-image"), "'" + tile_ + "'");
        EXPECT_EQ(Stored(monitorPath + "image-style"), "3");
    }
}

// The daemon applies each call whole, so a run cut short leaves what some first calls of
// it made: every such state must show each monitor a picture, the old one or the tile.
TEST_F(XfceWallpaper, EveryHeldPictureIsReloadedAndNoStepLeavesOneEmpty) {
    ASSERT_NE(connection_, nullptr);
    const std::vector<std::string> held = {
        "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
        "/backdrop/screen0/monitorHDMI-1/workspace1/last-image",
        "/backdrop/screen0/monitoreDP-1/workspace0/last-image",
    };
    for (const std::string& image : held) Store(image, g_variant_new_string("/old.png"));

    std::vector<std::pair<std::string, std::string>> changes;
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.xfce.Xfconf", "PropertyChanged", "/org/xfce/Xfconf", kChannel,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
           gpointer changed) {
            const char* property = nullptr;
            g_autoptr(GVariant) value = nullptr;
            g_variant_get(parameters, "(&s&sv)", nullptr, &property, &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                static_cast<std::vector<std::pair<std::string, std::string>>*>(changed)->emplace_back(
                    property, g_variant_get_string(value, nullptr));
        },
        &changes, nullptr);
    // The second run gives the path the desktop already shows, which it must load again.
    for (const std::string before : {"/old.png", tile_.c_str()}) {
        SCOPED_TRACE("from " + before);
        changes.clear();
        ASSERT_TRUE(SetXfceWallpaper(tile_, WallpaperPlacement::Tiled));
        std::map<std::string, std::string> shown;
        for (const std::string& image : held) shown[image] = before;
        const auto allShowTheTile = [&] {
            return std::all_of(held.begin(), held.end(), [&](const std::string& image) {
                return std::find(changes.begin(), changes.end(), std::make_pair(image, tile_)) != changes.end();
            });
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!allShowTheTile() && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, FALSE);

        std::set<std::string> reloaded;
        for (const auto& [image, picture] : changes) {
            if (!shown.contains(image)) continue;
            EXPECT_TRUE(picture == before || std::filesystem::path(picture).lexically_normal() == tile_)
                << image << " showed '" << picture << "'";
            if (picture != shown[image]) reloaded.insert(image);
            shown[image] = picture;
        }
        for (const std::string& image : held) {
            EXPECT_TRUE(reloaded.contains(image)) << image;
            EXPECT_EQ(Stored(image), "'" + tile_ + "'") << image;
            const std::string style = image.substr(0, image.rfind('/')) + "/image-style";
            EXPECT_EQ(Stored(style), "2") << style;
        }
    }
    g_dbus_connection_signal_unsubscribe(connection_, subscription);
    // Monitors the channel does not hold are left to the desktop.
    EXPECT_EQ(Stored("/backdrop/screen0/monitorscreen/workspace0/last-image"), "missing");
}

}  // namespace
