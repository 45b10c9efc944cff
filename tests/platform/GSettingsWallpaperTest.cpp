#include "wallpaper/GSettingsWallpaper.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "PrivateSessionBus.h"
#include "SchemaFolder.h"
#include "SettingsKeyFile.h"
#include "TempFolder.h"

namespace {

/// The background schemas of the desktops besides GNOME, with the keys the setter writes
/// typed as those desktops declare them.
constexpr char kOtherDesktopSchemas[] = R"(<schemalist>
  <enum id="test.Placement">
    <value nick="none" value="0"/> <value nick="wallpaper" value="1"/>
    <value nick="centered" value="2"/> <value nick="scaled" value="3"/>
    <value nick="stretched" value="4"/> <value nick="zoom" value="5"/>
    <value nick="spanned" value="6"/>
  </enum>
  <schema id="org.mate.background" path="/org/mate/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
    <key name="picture-options" enum="test.Placement"><default>'zoom'</default></key>
  </schema>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-options" enum="test.Placement"><default>'zoom'</default></key>
  </schema>
</schemalist>
)";

/// What a run of the setter did, seen from inside its process.
struct SetterRun {
    GSettingsOutcome outcome = GSettingsOutcome::Refused;
    int changes = -1;       ///< how often a watcher saw the desktop's settings change
    std::string errorText;  ///< what reached standard error
};

/// Runs the setter in a child whose settings go to `backend` (a key file under `config` for
/// "keyfile"), whose only schemas are those of `schemas`, and whose session bus is
/// `busAddress` (none by default).
SetterRun SetInChild(const TempFolder& config, const char* backend, const SchemaFolder& schemas,
                     GSettingsDesktop desktop, const std::string& path, WallpaperPlacement placement,
                     const char* schemaId, const std::string& busAddress = "") {
    const std::string errorPath = config / "stderr";
    const std::string address = busAddress.empty() ? "unix:path=" + config / "no-bus" : busAddress;
    const int code = RunInChild([&] {
        setenv("GSETTINGS_BACKEND", backend, 1);
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        schemas.UseOnly();
        const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) return 126;
        // The store tells each of its watchers once per write, with every key it changed.
        int changes = 0;
        g_autoptr(GSettingsSchema) schema =
            g_settings_schema_source_lookup(g_settings_schema_source_get_default(), schemaId, TRUE);
        g_autoptr(GSettings) watcher = schema ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
        if (watcher)
            g_signal_connect(watcher, "change-event",
                             G_CALLBACK(+[](GSettings*, gpointer, int, int* n) -> gboolean {
                                 ++*n;
                                 return FALSE;
                             }),
                             &changes);
        return static_cast<int>(SetGSettingsWallpaper(desktop, path, placement)) + 3 * std::min(changes, 50);
    });
    EXPECT_TRUE(code >= 0 && code <= 152) << "child ended with " << code;
    std::stringstream errorText;
    errorText << std::ifstream(errorPath).rdbuf();
    return {static_cast<GSettingsOutcome>(code % 3), code / 3, errorText.str()};
}

std::string KeyFileText(const TempFolder& config) {
    std::stringstream text;
    text << std::ifstream(config / "glib-2.0/settings/keyfile").rdbuf();
    return text.str();
}

TEST(GSettingsWallpaper, EachDesktopGetsPictureAndPlacementInOneChange) {
    const SchemaFolder schemas(kGnomeBackgroundSchemas, {kOtherDesktopSchemas});
    const struct {
        GSettingsDesktop desktop;
        const char* schemaId;
        const char* path;
        WallpaperPlacement placement;
        const char* pictureKey;
        const char* darkPictureKey;  // nullptr when the desktop has none
        const char* picture;
        const char* option;
    } cases[] = {
        {GSettingsDesktop::Gnome, "org.gnome.desktop.background", "/pics/my tile.bmp",
         WallpaperPlacement::Tiled, "picture-uri", "picture-uri-dark", "file:///pics/my%20tile.bmp",
         "wallpaper"},
        {GSettingsDesktop::Gnome, "org.gnome.desktop.background", "/pics/my tile.bmp",
         WallpaperPlacement::Centred, "picture-uri", "picture-uri-dark", "file:///pics/my%20tile.bmp",
         "centered"},
        // A URI is percent-encoded, so a path that is not UTF-8 still fits a string key.
        {GSettingsDesktop::Gnome, "org.gnome.desktop.background", "/pics/caf\xe9.bmp",
         WallpaperPlacement::Stretched, "picture-uri", "picture-uri-dark", "file:///pics/caf%E9.bmp",
         "stretched"},
        {GSettingsDesktop::Cinnamon, "org.cinnamon.desktop.background", "/pics/my tile.bmp",
         WallpaperPlacement::Tiled, "picture-uri", nullptr, "file:///pics/my%20tile.bmp", "wallpaper"},
        {GSettingsDesktop::Mate, "org.mate.background", "/pics/my tile.bmp", WallpaperPlacement::Tiled,
         "picture-filename", nullptr, "/pics/my tile.bmp", "wallpaper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.schemaId) + " " + c.option);
        TempFolder config;
        const SetterRun run =
            SetInChild(config, "keyfile", schemas, c.desktop, c.path, c.placement, c.schemaId);
        ASSERT_EQ(run.outcome, GSettingsOutcome::Set);
        EXPECT_EQ(run.changes, 1);
        EXPECT_EQ(run.errorText, "");
        std::string group = c.schemaId;
        std::replace(group.begin(), group.end(), '.', '/');
        EXPECT_EQ(StoredSetting(config.Path(), group.c_str(), c.pictureKey), c.picture);
        if (c.darkPictureKey) {
            EXPECT_EQ(StoredSetting(config.Path(), group.c_str(), c.darkPictureKey), c.picture);
        }
        EXPECT_EQ(StoredSetting(config.Path(), group.c_str(), "picture-options"), c.option);
    }
}

TEST(GSettingsWallpaper, RefusalChangesNothingAndPrintsNothing) {
    const SchemaFolder allSchemas(kGnomeBackgroundSchemas, {kOtherDesktopSchemas}),
        gnomeOnly(kGnomeBackgroundSchemas);
    const struct {
        const char* name;
        const char* backend;
        bool withOtherSchemas;
        GSettingsDesktop desktop;
        const char* schemaId;
        const char* path;
        GSettingsOutcome outcome;
    } cases[] = {
        {"plain path not UTF-8", "keyfile", true, GSettingsDesktop::Mate, "org.mate.background",
         "/pics/caf\xe9.bmp", GSettingsOutcome::Refused},
        // Looking for a schema that is not installed must not end the process.
        {"no MATE schema", "keyfile", false, GSettingsDesktop::Mate, "org.mate.background", "/pics/a.bmp",
         GSettingsOutcome::Absent},
        {"no Cinnamon schema", "keyfile", false, GSettingsDesktop::Cinnamon,
         "org.cinnamon.desktop.background", "/pics/a.bmp", GSettingsOutcome::Absent},
        {"store forgets", "memory", false, GSettingsDesktop::Gnome, "org.gnome.desktop.background",
         "/pics/a.bmp", GSettingsOutcome::Absent},
        // The settings daemon's store would drop the write, with no bus to hand it to.
        {"store without its bus", "dconf", false, GSettingsDesktop::Gnome, "org.gnome.desktop.background",
         "/pics/a.bmp", GSettingsOutcome::Refused},
    };
    const std::string before =
        "[org/mate/background]\npicture-filename='/pics/old.bmp'\npicture-options='zoom'\n\n"
        "[org/cinnamon/desktop/background]\npicture-uri='file:///pics/old.bmp'\npicture-options='zoom'\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder config;
        std::filesystem::create_directories(config / "glib-2.0/settings");
        std::ofstream(config / "glib-2.0/settings/keyfile") << before;
        const SetterRun run = SetInChild(config, c.backend, c.withOtherSchemas ? allSchemas : gnomeOnly,
                                         c.desktop, c.path, WallpaperPlacement::Tiled, c.schemaId);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.changes, 0);
        EXPECT_EQ(run.errorText, "");
        EXPECT_EQ(KeyFileText(config), before);
    }
}

// The settings daemon's store hands a write to its service on the session bus and keeps
// its old values when the service cannot store the new ones.
TEST(GSettingsWallpaper, OnlyAWriteTheSettingsServiceStoredSetsThePicture) {
    const SchemaFolder gnomeOnly(kGnomeBackgroundSchemas);
    for (const bool serviceStores : {true, false}) {
        SCOPED_TRACE(serviceStores ? "service stores" : "service cannot store");
        TempFolder config, serviceConfig;
        // A file where the service's settings folder should be leaves it nowhere to store.
        if (!serviceStores) std::ofstream(serviceConfig / "dconf") << "";
        const ScopedEnvironment serviceHome("XDG_CONFIG_HOME",
                                            (serviceStores ? config : serviceConfig).Path().c_str());
        const PrivateSessionBus bus;
        const SetterRun run = SetInChild(config, "dconf", gnomeOnly, GSettingsDesktop::Gnome, "/pics/a.bmp",
                                         WallpaperPlacement::Tiled, "org.gnome.desktop.background",
                                         bus.ReadyLine());
        EXPECT_EQ(run.outcome, serviceStores ? GSettingsOutcome::Set : GSettingsOutcome::Refused);
        EXPECT_EQ(run.errorText, "");
    }
}

}  // namespace
