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
#include "SettingsKeyFile.h"
#include "TempFolder.h"

namespace {

/// The background schemas of the desktops this machine does not install, with the keys the
/// setter writes typed as those desktops declare them.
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

/// A compiled schema folder that holds kOtherDesktopSchemas, for GSETTINGS_SCHEMA_DIR.
class OtherDesktopSchemas {
public:
    OtherDesktopSchemas() {
        std::ofstream(folder_ / "other-desktops.gschema.xml") << kOtherDesktopSchemas;
        const ProgramOutcome compiled = RunWithoutDisplay("/usr/bin/glib-compile-schemas", {folder_.Path()});
        EXPECT_EQ(compiled.exitCode, 0) << compiled.errorText;
    }
    const std::string& Path() const { return folder_.Path(); }

private:
    TempFolder folder_;
};

/// What a run of the setter did, seen from inside its process.
struct SetterRun {
    bool set = false;
    int changes = -1;       ///< how often a watcher saw the desktop's settings change
    std::string errorText;  ///< what reached standard error
};

/// Runs the setter in a child whose settings go to `backend` (a key file under `config` for
/// "keyfile"), with the schemas of `schemaDir` besides those installed when it is given.
SetterRun SetInChild(const TempFolder& config, const char* backend, const std::string& schemaDir,
                     GSettingsDesktop desktop, const std::string& path, WallpaperPlacement placement,
                     const char* schemaId) {
    const std::string errorPath = config / "stderr";
    const int code = RunInChild([&] {
        setenv("GSETTINGS_BACKEND", backend, 1);
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        if (!schemaDir.empty()) setenv("GSETTINGS_SCHEMA_DIR", schemaDir.c_str(), 1);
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
        const bool set = SetGSettingsWallpaper(desktop, path, placement);
        return (set ? 1 : 0) + 2 * std::min(changes, 50);
    });
    EXPECT_TRUE(code >= 0 && code <= 101) << "child ended with " << code;
    std::stringstream errorText;
    errorText << std::ifstream(errorPath).rdbuf();
    return {code > 0 && code % 2 == 1, code / 2, errorText.str()};
}

std::string KeyFileText(const TempFolder& config) {
    std::stringstream text;
    text << std::ifstream(config / "glib-2.0/settings/keyfile").rdbuf();
    return text.str();
}

TEST(GSettingsWallpaper, EachDesktopGetsPictureAndPlacementInOneChange) {
    const OtherDesktopSchemas schemas;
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
            SetInChild(config, "keyfile", schemas.Path(), c.desktop, c.path, c.placement, c.schemaId);
        ASSERT_TRUE(run.set);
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
    const OtherDesktopSchemas schemas;
    const struct {
        const char* name;
        const char* backend;
        bool withOtherSchemas;
        GSettingsDesktop desktop;
        const char* schemaId;
        const char* path;
    } cases[] = {
        {"plain path not UTF-8", "keyfile", true, GSettingsDesktop::Mate, "org.mate.background",
         "/pics/caf\xe9.bmp"},
        // Looking for a schema that is not installed must not end the process.
        {"no MATE schema", "keyfile", false, GSettingsDesktop::Mate, "org.mate.background", "/pics/a.bmp"},
        {"no Cinnamon schema", "keyfile", false, GSettingsDesktop::Cinnamon,
         "org.cinnamon.desktop.background", "/pics/a.bmp"},
        {"store forgets", "memory", false, GSettingsDesktop::Gnome, "org.gnome.desktop.background",
         "/pics/a.bmp"},
    };
    const std::string before =
        "[org/mate/background]\npicture-filename='/pics/old.bmp'\npicture-options='zoom'\n\n"
        "[org/cinnamon/desktop/background]\npicture-uri='file:///pics/old.bmp'\npicture-options='zoom'\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder config;
        std::filesystem::create_directories(config / "glib-2.0/settings");
        std::ofstream(config / "glib-2.0/settings/keyfile") << before;
        const SetterRun run = SetInChild(config, c.backend, c.withOtherSchemas ? schemas.Path() : "",
                                         c.desktop, c.path, WallpaperPlacement::Tiled, c.schemaId);
        EXPECT_FALSE(run.set);
        EXPECT_EQ(run.changes, 0);
        EXPECT_EQ(run.errorText, "");
        EXPECT_EQ(KeyFileText(config), before);
    }
}

}  // namespace
