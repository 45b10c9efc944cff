#include "wallpaper/RunningDesktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The longest process name the system keeps; longer program names are cut to it.
constexpr std::size_t kProcessNameLength = 15;
// A desktop's arguments and environment take a few kilobytes; reading stops well past that.
constexpr std::size_t kMaxProcessFile = 1 << 20;

/// What the process file `name` of `process` holds, up to kMaxProcessFile bytes; nothing
/// when it cannot be read, as when the process has just ended.
std::optional<std::string> ProcessFile(const std::string& process, const char* name) {
    const int file = open((process + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (text.size() < kMaxProcessFile && ((n = read(file, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(file);
    if (n < 0) return std::nullopt;
    return text;
}

/// The NUL-separated strings of a process's argument list or environment.
std::vector<std::string> Strings(const std::string& text) {
    std::vector<std::string> strings;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        strings.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return strings;
}

/// The X server that the DISPLAY value `display` names: without its ".screen" part.
std::string_view Server(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return display;
    return display.substr(0, display.find('.', colon));
}

std::string DisplayOf(const std::vector<std::string>& environment) {
    for (const std::string& entry : environment)
        if (entry.compare(0, 8, "DISPLAY=") == 0) return entry.substr(8);
    return {};
}

/// The profile that a desktop program's arguments name; nothing when they do not start
/// its desktop.
std::optional<std::string> DesktopProfile(const std::vector<std::string>& arguments) {
    bool desktop = false;
    std::string profile = "default";
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--desktop")
            desktop = true;
        else if ((argument == "--profile" || argument == "-p") && i + 1 < arguments.size())
            profile = arguments[++i];
        else if (argument.substr(0, 10) == "--profile=")
            profile = argument.substr(10);
        else if (argument.size() > 2 && argument.substr(0, 2) == "-p")
            profile = argument.substr(2);
    }
    if (!desktop) return std::nullopt;
    return profile;
}

}  // namespace

std::optional<std::string> RunningDesktopProfile(const std::string& program) {
    const char* ownDisplay = std::getenv("DISPLAY");
    const std::string_view server = Server(ownDisplay ? ownDisplay : "");
    const std::string name = program.substr(0, kProcessNameLength) + "\n";
    DIR* processes = opendir("/proc");
    if (!processes) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        if (stat(process.c_str(), &owner) != 0 || owner.st_uid != getuid()) continue;
        if (ProcessFile(process, "comm") != name) continue;
        const std::optional<std::string> arguments = ProcessFile(process, "cmdline");
        const std::optional<std::string> environment = ProcessFile(process, "environ");
        if (!arguments || !environment) continue;
        const std::string display = DisplayOf(Strings(*environment));
        if (Server(display) != server) continue;
        found = DesktopProfile(Strings(*arguments));
        if (found) break;
    }
    closedir(processes);
    return found;
}
