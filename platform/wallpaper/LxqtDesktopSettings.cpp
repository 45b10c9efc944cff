#include "wallpaper/LxqtDesktopSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "files/ConfigHome.h"
#include "files/ReplacedFile.h"
#include "wallpaper/DesktopWallpaper.h"

namespace {

constexpr std::string_view kSection = "[Desktop]";
constexpr std::string_view kWallpaperKey = "Wallpaper";
constexpr std::string_view kModeKey = "WallpaperMode";
// The program's own file takes a few kilobytes; a far larger one is none it wrote.
constexpr std::size_t kMaxFileSize = 1 << 20;

/// How many bytes the UTF-8 sequence that starts with `byte` takes; 0 for a byte that
/// starts none.
std::size_t SequenceLength(unsigned char byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC2 && byte < 0xE0) return 2;
    if (byte >= 0xE0 && byte < 0xF0) return 3;
    if (byte >= 0xF0 && byte < 0xF5) return 4;
    return 0;
}

/// The UTF-16 code units of the UTF-8 text `text`, as the program holds its strings; a
/// byte that starts no valid sequence becomes U+FFFD.
std::vector<char16_t> Utf16(std::string_view text) {
    std::vector<char16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(byte);
        bool valid = length != 0 && i + length <= text.size();
        char32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past the last are no characters.
        valid = valid && !(length == 3 && point < 0x800) && !(length == 4 && point < 0x10000) &&
                !(point >= 0xD800 && point < 0xE000) && point <= 0x10FFFF;
        if (!valid) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return units;
}

std::string Hex(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do text.insert(text.begin(), digits[value % 16]);
    while ((value /= 16) != 0);
    return text;
}

bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/// `text` as the program writes a text value: control characters, quotes and backslashes
/// escaped with a backslash, other characters outside printable ASCII as "\x" and their
/// UTF-16 code unit in hex (a hex digit right after one such too, so it cannot join it),
/// and the whole quoted when it holds ";", "," or "=", or starts or ends with a space.
std::string IniText(const std::string& text) {
    std::string escaped;
    bool quoted = false, afterHex = false;
    for (const char16_t c : Utf16(text)) {
        quoted = quoted || c == ';' || c == ',' || c == '=';
        if (afterHex && IsHexDigit(c)) {
            escaped += "\\x" + Hex(c);
            continue;
        }
        afterHex = false;
        switch (c) {
        case '\a': escaped += "\\a"; break;
        case '\b': escaped += "\\b"; break;
        case '\f': escaped += "\\f"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case '\v': escaped += "\\v"; break;
        case '"':
        case '\\':
            escaped += '\\';
            escaped += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || c >= 0x7F) {
                escaped += "\\x" + Hex(c);
                afterHex = true;
            } else {
                escaped += static_cast<char>(c);
            }
        }
    }
    if (quoted || (!escaped.empty() && (escaped.front() == ' ' || escaped.back() == ' ')))
        return '"' + escaped + '"';
    return escaped;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// One line of the file: its text without the line end, and the line end ("" for a last
/// line without one).
struct Line {
    std::string body;
    std::string end;
};

std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({text.substr(start), ""});
            break;
        }
        std::size_t end = newline;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back({text.substr(start, end - start), text.substr(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

[[noreturn]] void Fail(const std::string& path, const char* what, const std::string& why) {
    throw EDesktopWallpaper(path + ": " + what + "（" + why + "）。");
}

/// The file's text; "" when there is none.
std::string ReadSettings(const std::string& path) {
    const char* what = "デスクトップの設定ファイルを読み込めません";
    // Non-blocking, so a pipe in the file's place cannot hold the open.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        if (errno == ENOENT) return {};
        Fail(path, what, std::strerror(errno));
    }
    std::string text;
    struct stat status {};
    int error = fstat(file, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) {
        close(file);
        Fail(path, what, "通常のファイルではありません");
    }
    char buffer[8192];
    while (error == 0 && text.size() <= kMaxFileSize) {
        const ssize_t n = read(file, buffer, sizeof buffer);
        if (n == 0) break;
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            error = errno;
    }
    close(file);
    if (error != 0) Fail(path, what, std::strerror(error));
    if (text.size() > kMaxFileSize) Fail(path, what, "1 MiB を超えています");
    return text;
}

}  // namespace

std::string LxqtDesktopSettingsPath(const std::string& profile) {
    return ConfigHome() + "/pcmanfm-qt/" + profile + "/settings.conf";
}

std::string WithDesktopWallpaper(const std::string& text, const std::string& path, const std::string& mode) {
    const std::string wallpaper = IniText(path);
    std::vector<Line> lines = Lines(text);
    bool inSection = false, hasWallpaper = false, hasMode = false;
    std::optional<std::size_t> sectionEnd;  // the section's last line that is not blank
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view body = Trimmed(lines[i].body);
        if (!body.empty() && body.front() == '[') inSection = body == kSection;
        if (!inSection) continue;
        if (!body.empty()) sectionEnd = i;
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(body.substr(0, equals));
        if (key == kModeKey) {
            hasMode = true;
            if (Trimmed(body.substr(equals + 1)) != mode) lines[i].body = std::string(kModeKey) + "=" + mode;
        } else if (key == kWallpaperKey) {
            hasWallpaper = true;
            if (Trimmed(body.substr(equals + 1)) != wallpaper)
                lines[i].body = std::string(kWallpaperKey) + "=" + wallpaper;
        }
    }
    std::vector<Line> missing;
    if (!hasWallpaper) missing.push_back({std::string(kWallpaperKey) + "=" + wallpaper, "\n"});
    if (!hasMode) missing.push_back({std::string(kModeKey) + "=" + mode, "\n"});
    if (!sectionEnd && !missing.empty()) {
        if (!lines.empty()) {
            if (lines.back().end.empty()) lines.back().end = "\n";
            lines.push_back({"", "\n"});
        }
        lines.push_back({std::string(kSection), "\n"});
        sectionEnd = lines.size() - 1;
    }
    if (!missing.empty()) {
        if (lines[*sectionEnd].end.empty()) lines[*sectionEnd].end = "\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd) + 1, missing.begin(), missing.end());
    }
    std::string result;
    for (const Line& line : lines) result += line.body + line.end;
    return result;
}

void SaveLxqtDesktopWallpaper(const std::string& profile, const std::string& path, const std::string& mode) {
    const std::string file = LxqtDesktopSettingsPath(profile);
    const std::string text = ReadSettings(file);
    const std::string changed = WithDesktopWallpaper(text, path, mode);
    if (changed == text) return;
    const char* what = "デスクトップの設定ファイルに壁紙を保存できません";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    if (error) Fail(file, what, error.message());
    try {
        ReplacedFile replaced(file, 0666);
        replaced.Write(changed.data(), changed.size());
        replaced.Commit();
    } catch (const FileReplaceError& e) {
        Fail(file, what, e.what());
    }
}
