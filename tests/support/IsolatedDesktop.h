#pragma once

#include <string>

#include "TempConfigHome.h"
#include "registry/RegistryKey.h"

/// A private registry and settings store with no desktop and no display, so a wallpaper
/// set here goes nowhere until a test names a desktop or a display of its own.
class IsolatedDesktop {
public:
    const std::string& Folder() const { return config_.Path(); }

    /// The "Control Panel\Desktop" value `name`, or "missing".
    static std::string DesktopValue(const char* name) {
        return RegistryKey("Control Panel").ReadString("Desktop", name, "missing");
    }

private:
    TempConfigHome config_;
    ScopedEnvironment desktop_{"XDG_CURRENT_DESKTOP", nullptr};
    ScopedEnvironment display_{"DISPLAY", nullptr};
};
