#include "wallpaper/DesktopWallpaper.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "files/ProgramFile.h"
#include "pictures/BmpReader.h"
#include "process/ForkedCall.h"
#include "process/ShortenedLimit.h"
#include "registry/RegistryKey.h"
#include "wallpaper/CurrentDesktop.h"
#include "wallpaper/GSettingsWallpaper.h"
#include "wallpaper/LxDesktopWallpaper.h"
#include "wallpaper/WallpaperModules.h"

namespace {

const char kDesktopSection[] = "Desktop";

// What the child that asks the desktop answers: the picture was taken, refused, or a
// module is missing (followed by its file name).
const char kTook[] = "1";
const char kRefused[] = "0";
const char kModuleMissing = 'M';
// A back-end that told why it did not set the picture, followed by what it said.
const char kTold = 'E';

/// A back-end's module that does not load; raised inside the child.
struct MissingModule {
    const char* file;
};

/// The placement that the stored pair of style values means on the other OS.
WallpaperPlacement StoredPlacement(const RegistryKey& controlPanel) {
    if (controlPanel.ReadInteger(kDesktopSection, "TileWallpaper", 0) != 0)
        return WallpaperPlacement::Tiled;
    if (controlPanel.ReadInteger(kDesktopSection, "WallpaperStyle", 0) == 2)
        return WallpaperPlacement::Stretched;
    return WallpaperPlacement::Centred;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

template <typename Function>
Function* BackEnd(const char* module, const char* name) {
    Function* function = ProgramModuleFunction<Function>(module, name);
    if (!function) throw MissingModule{module};
    return function;
}

/// True when the settings took the picture, false when they are not there. Settings that
/// are there but refused leave no room for the root window: the desktop's own window
/// would hide it.
bool SetGSettings(GSettingsDesktop desktop, const std::string& path, WallpaperPlacement placement) {
    const auto set = BackEnd<decltype(MosvSetGSettingsWallpaper)>(kGSettingsModule, "MosvSetGSettingsWallpaper");
    const int outcome = set(static_cast<int>(desktop), path.c_str(), static_cast<int>(placement));
    if (outcome == static_cast<int>(GSettingsOutcome::Refused)) throw EDesktopWallpaper(kDesktopRefused);
    return outcome == static_cast<int>(GSettingsOutcome::Set);
}

/// Sets the wallpaper through the desktop's own interface.
bool SetOnDesktop(Desktop desktop, const std::string& path, WallpaperPlacement placement) {
    switch (desktop) {
    case Desktop::Gnome:
        return SetGSettings(GSettingsDesktop::Gnome, path, placement);
    case Desktop::Cinnamon:
        return SetGSettings(GSettingsDesktop::Cinnamon, path, placement);
    case Desktop::Mate:
        return SetGSettings(GSettingsDesktop::Mate, path, placement);
    case Desktop::Xfce:
        return BackEnd<decltype(MosvSetXfceWallpaper)>(kXfceModule, "MosvSetXfceWallpaper")(
                   path.c_str(), static_cast<int>(placement)) != 0;
    case Desktop::Kde:
        return BackEnd<decltype(MosvSetKdeWallpaper)>(kKdeModule, "MosvSetKdeWallpaper")(
                   path.c_str(), static_cast<int>(placement)) != 0;
    case Desktop::Lxqt:
        return SetLxqtWallpaper(path, placement);
    case Desktop::Lxde:
        return SetLxdeWallpaper(path, placement);
    }
    return false;
}

/// Whether the root window can stand in when the desktop's interface is not there (for the
/// GNOME family: its settings are not installed). The desktops that draw their own window
/// over it would hide the picture.
bool RootWindowIsSeen(std::optional<Desktop> desktop) {
    return !desktop || *desktop == Desktop::Gnome || *desktop == Desktop::Cinnamon ||
           *desktop == Desktop::Mate;
}

bool SetRootWindow(Picture& picture, WallpaperPlacement placement) {
    const auto set = BackEnd<decltype(MosvSetX11Wallpaper)>(kX11Module, "MosvSetX11Wallpaper");
    const Bitmap pixels = picture.ToBitmap();
    return set(pixels.ScanLine(0), pixels.Width(), pixels.Height(), static_cast<int>(placement)) != 0;
}

/// Where to put the wallpaper: the desktop's interface, then the root window if it
/// stands in.
struct Target {
    std::optional<Desktop> desktop;
    bool rootWindow;
};

/// The child's answer (kTook, kRefused, kModuleMissing and the file, or kTold and the
/// message).
std::string SetOnTarget(const Target& target, const std::string& path, Picture& picture,
                        WallpaperPlacement placement) {
    try {
        bool applied = target.desktop && SetOnDesktop(*target.desktop, path, placement);
        if (!applied && target.rootWindow) applied = SetRootWindow(picture, placement);
        return applied ? kTook : kRefused;
    } catch (const MissingModule& missing) {
        return kModuleMissing + std::string(missing.file);
    } catch (const EDesktopWallpaper& e) {
        return kTold + e.Message();
    }
}

std::string ModuleMessage(const std::string& file) {
    const std::string path = ProgramFileFolder() + "/" + file;
    return "壁紙の設定に必要なモジュール " + path +
           (access(path.c_str(), F_OK) == 0 ? " を読み込めません。" : " が見つかりません。");
}

/// Asks the desktop from a child process: the libraries of its interface stay out of this
/// program, and whatever the desktop does, this program waits only until the limit.
void SetWithinLimit(const Target& target, const std::string& path, Picture& picture,
                    WallpaperPlacement placement) {
    const auto deadline =
        ForkedCall::Clock::now() + LimitShortenedForTests(kDesktopTimeLimit, kDesktopTimeLimitVariable);
    std::optional<std::string> answer;
    try {
        ForkedCall call([&](int answerEnd) {
            const std::string said = SetOnTarget(target, path, picture, placement);
            return write(answerEnd, said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1;
        });
        answer = call.Answer(deadline);
    } catch (const Exception& e) {
        throw EDesktopWallpaper(std::string(kDesktopRefused) + "\n" + e.Message());
    }
    if (!answer) throw EDesktopWallpaper(kDesktopDidNotAnswer);
    if (*answer == kTook) return;
    if (!answer->empty() && answer->front() == kModuleMissing) throw EDesktopWallpaper(ModuleMessage(answer->substr(1)));
    if (!answer->empty() && answer->front() == kTold) throw EDesktopWallpaper(answer->substr(1));
    throw EDesktopWallpaper(kDesktopRefused);
}

}  // namespace

bool SetDesktopWallpaper(const std::string& file) {
    try {
        // Desktop settings outlive the working folder, so they get the full path.
        const std::string path = std::filesystem::absolute(file).string();
        // The tile is always a BMP, whatever its name; a file that is none is refused
        // before anything changes.
        std::unique_ptr<Picture> picture = LoadBmpPicture(path);
        RegistryKey controlPanel("Control Panel");
        const WallpaperPlacement placement = StoredPlacement(controlPanel);

        Target target{DesktopOf(EnvironmentValue("XDG_CURRENT_DESKTOP")), false};
        target.rootWindow = RootWindowIsSeen(target.desktop) && !EnvironmentValue("DISPLAY").empty();
        if (!target.desktop && !target.rootWindow) return false;
        SetWithinLimit(target, path, *picture, placement);
        controlPanel.WriteString(kDesktopSection, "Wallpaper", path);
        return true;
    } catch (const EDesktopWallpaper&) {
        throw;
    } catch (const Exception&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}
