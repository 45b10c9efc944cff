#include "RegistryKey.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "Exceptions.h"
#include "IntegerText.h"
#include "RegistryFile.h"
#include "ReplacedFile.h"

namespace {

constexpr char kRoot[] = "HKEY_CURRENT_USER";
// The system's values take a few hundred bytes. A file far beyond that is none it wrote,
// and loading it whole on every access would cost memory and time without end.
constexpr std::size_t kMaxFileSize = 1 << 20;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw ERegistryException(path + ": " + what + "（" + std::strerror(error) + "）。");
}

[[noreturn]] void FailUnreadable(const std::string& path, const std::string& why) {
    throw ERegistryException(path + ": レジストリファイルを読み込めません（" + why + "）。");
}

std::string ConfigHome() {
    // XDG asks to ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0]) return std::string(home) + "/.config";
    const passwd* user = getpwuid(getuid());
    return std::string(user && user->pw_dir ? user->pw_dir : "") + "/.config";
}

/// The registry file's descriptor; closing it releases the lock.
class LockedFile {
public:
    LockedFile() = default;
    explicit LockedFile(int fd) : fd_(fd) {}
    LockedFile(LockedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LockedFile& operator=(LockedFile&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~LockedFile() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

/// Opens and locks the file. A writer replaces the file rather than changing it, so a
/// lock won on a file that has meanwhile been replaced is of no use: open again.
/// A reader gets no descriptor when the file does not exist; a writer creates it.
/// Only a regular file is taken: a pipe would block the open, a device never end.
LockedFile OpenLocked(const std::string& path, bool exclusive) {
    while (true) {
        LockedFile file(
            open(path.c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK, 0600));
        if (file.fd() < 0) {
            if (!exclusive && errno == ENOENT) return file;
            Fail(exclusive ? "レジストリファイルを作成または開くことができません" : "レジストリファイルを開けません",
                 path, errno);
        }
        struct stat opened {}, named {};
        if (fstat(file.fd(), &opened) != 0) Fail("レジストリファイルを読み込めません", path, errno);
        if (!S_ISREG(opened.st_mode)) FailUnreadable(path, "通常のファイルではありません");
        int locked;
        do locked = flock(file.fd(), exclusive ? LOCK_EX : LOCK_SH);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) Fail("レジストリファイルをロックできません", path, errno);
        if (stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            return file;
    }
}

std::string ReadAll(const LockedFile& file, const std::string& path) {
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t n = pread(file.fd(), buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("レジストリファイルを読み込めません", path, errno);
        if (n == 0) return text;
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileSize) FailUnreadable(path, "1 MiB を超えています");
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void MakeFolders(const std::string& file) {
    const std::size_t last = file.rfind('/');
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos && slash <= last;
         slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            Fail("レジストリファイルのフォルダを作成できません", file, errno);
    }
}

/// The file that `path` names. A registry file kept elsewhere behind a symbolic link is
/// replaced where it lies, so the link stays and goes on naming the new file.
std::string LinkedFile(const std::string& path) {
    char* target = realpath(path.c_str(), nullptr);
    if (!target) Fail("レジストリファイルを書き込めません", path, errno);
    std::string resolved(target);
    std::free(target);
    return resolved;
}

/// Replaces `path` by a file holding `text` with exactly `mode`, atomically.
void ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
    try {
        ReplacedFile file(path, 0600);
        file.Write(text.data(), text.size());
        file.SetMode(mode);
        file.Commit();
    } catch (const std::system_error& e) {
        Fail("レジストリファイルを書き込めません", path, e.code().value());
    }
}

}  // namespace

RegistryKey::RegistryKey(const std::string& keyPath) : keyPath_(keyPath), filePath_(FilePath()) {
    const std::string key = FullPath({});
    if (!Load().HasKey(key)) Change([&](RegistryFile& file) { return file.AddKey(key); });
}

std::string RegistryKey::FilePath() { return ConfigHome() + "/mosaiva/HKEY_CURRENT_USER.reg"; }

std::string RegistryKey::FullPath(const std::string& section) const {
    std::string path = std::string(kRoot) + "\\" + keyPath_;
    if (!section.empty()) path += "\\" + section;
    return path;
}

RegistryFile RegistryKey::Load() const {
    const LockedFile file = OpenLocked(filePath_, false);
    if (file.fd() < 0) return {};
    return RegistryFile::Parse(ReadAll(file, filePath_), filePath_);
}

void RegistryKey::Change(const std::function<bool(RegistryFile&)>& change) {
    MakeFolders(filePath_);
    const LockedFile file = OpenLocked(filePath_, true);
    RegistryFile contents = RegistryFile::Parse(ReadAll(file, filePath_), filePath_);
    if (!change(contents)) return;
    struct stat status {};
    if (fstat(file.fd(), &status) != 0) Fail("レジストリファイルを読み込めません", filePath_, errno);
    ReplaceFile(LinkedFile(filePath_), contents.Format(), status.st_mode & 07777);
}

std::string RegistryKey::ReadString(const std::string& section, const std::string& name,
                                    const std::string& defaultValue) const {
    const RegistryFile file = Load();
    const std::string* data = file.FindData(FullPath(section), name);
    if (!data) return defaultValue;
    std::optional<std::string> text = DecodeTextData(*data);
    if (!text)
        throw ERegistryException(filePath_ + ": " + FullPath(section) + " のレジストリ値 \"" + name +
                                 "\" はテキストではありません。");
    return *text;
}

std::int32_t RegistryKey::ReadInteger(const std::string& section, const std::string& name,
                                      std::int32_t defaultValue) const {
    return StrToIntDef(ReadString(section, name, {}), defaultValue);
}

bool RegistryKey::ReadBool(const std::string& section, const std::string& name, bool defaultValue) const {
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void RegistryKey::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    const std::string key = FullPath(section);
    const std::string data = EncodeTextData(value);
    Change([&](RegistryFile& file) { return file.SetData(key, name, data); });
}

void RegistryKey::WriteInteger(const std::string& section, const std::string& name, std::int32_t value) {
    WriteString(section, name, std::to_string(value));
}

void RegistryKey::WriteBool(const std::string& section, const std::string& name, bool value) {
    WriteString(section, name, value ? "1" : "0");
}
