#include "registry/RegistryKey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>

#include "core/Exceptions.h"
#include "core/IntegerText.h"
#include "files/ConfigHome.h"
#include "files/ReplacedFile.h"
#include "process/ShortenedLimit.h"
#include "registry/RegistryFile.h"

namespace {

constexpr char kRoot[] = "HKEY_CURRENT_USER";
// The system's values take a few hundred bytes. A file far beyond that is none it wrote,
// and loading it whole on every access would cost memory and time without end.
constexpr std::size_t kMaxFileSize = 1 << 20;

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& why) {
    throw ERegistryException(path + ": " + what + "（" + why + "）。");
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    Fail(what, path, std::string(std::strerror(error)));
}

[[noreturn]] void FailUnreadable(const std::string& path, const std::string& why) {
    throw ERegistryException(path + ": レジストリファイルを読み込めません（" + why + "）。");
}

bool RefusesWriting(int error) { return error == EACCES || error == EPERM || error == EROFS; }

/// Fail, as ERegistryOutOfReach when `error` says that writing is refused.
[[noreturn]] void FailWriting(const std::string& what, const std::string& path, int error, const std::string& why) {
    const std::string message = path + ": " + what + "（" + why + "）。";
    if (RefusesWriting(error)) throw ERegistryOutOfReach(message);
    throw ERegistryException(message);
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

/// The file that `path` names, its links followed as a replacement of it follows them.
std::string LinkedFile(const std::string& path) {
    try {
        return ReplacedFileTarget(path);
    } catch (const FileReplaceError& e) {
        Fail("レジストリファイルを開けません", path, e.what());
    }
}

using Clock = std::chrono::steady_clock;

// Until when this process waits no more for the lock: another program has just held it
// for the whole limit. A run of several passes so ends within about one limit, not one a
// pass, and a user who stores again at once hears at once.
std::atomic<Clock::rep> waitNoMoreUntil{0};

Clock::duration LockLimit() { return LimitShortenedForTests(kSettingsLockLimit, kSettingsLockLimitVariable); }

/// The moment by which a wait for the lock that begins now must end.
Clock::time_point LockDeadline() {
    const Clock::time_point now = Clock::now();
    return now.time_since_epoch().count() < waitNoMoreUntil.load() ? now : now + LockLimit();
}

/// Takes the lock on `file` by the deadline. flock itself would wait as long as another
/// program holds the lock, so it is asked without waiting, again and again.
void Lock(const LockedFile& file, const std::string& path, bool exclusive, Clock::time_point deadline) {
    while (flock(file.fd(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) Fail("レジストリファイルをロックできません", path, errno);
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            waitNoMoreUntil = (now + LockLimit()).time_since_epoch().count();
            throw ERegistryOutOfReach(path + ": レジストリファイルを読み書きできません（他のプログラムが使用中です）。");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// Opens and locks the file. A writer replaces the file rather than changing it, so a
/// lock won on a file that has meanwhile been replaced is of no use: open again.
/// A reader gets no descriptor when the file does not exist; a writer creates it. Both
/// only read through the descriptor (a lock needs no more), so a pass that changes
/// nothing works on a file that the user may not write.
/// Only a regular file is taken: a pipe would block the open, a device never end.
LockedFile OpenLocked(const std::string& path, bool exclusive) {
    const Clock::time_point deadline = LockDeadline();
    while (true) {
        LockedFile file(open(LinkedFile(path).c_str(),
                             O_RDONLY | (exclusive ? O_CREAT : 0) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
        if (file.fd() < 0) {
            if (!exclusive && errno == ENOENT) return file;
            if (!exclusive) Fail("レジストリファイルを開けません", path, errno);
            FailWriting("レジストリファイルを作成または開くことができません", path, errno, std::strerror(errno));
        }
        struct stat opened {}, named {};
        if (fstat(file.fd(), &opened) != 0) Fail("レジストリファイルを読み込めません", path, errno);
        if (!S_ISREG(opened.st_mode)) FailUnreadable(path, "通常のファイルではありません");
        Lock(file, path, exclusive, deadline);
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
            FailWriting("レジストリファイルのフォルダを作成できません", file, errno, std::strerror(errno));
    }
}

/// Replaces `path` by a file holding `text`, atomically, with the old file's mode and
/// owner. A registry file kept elsewhere behind a symbolic link is replaced where it
/// lies, so the link stays and goes on naming the new file.
void ReplaceFile(const std::string& path, const std::string& text) {
    // The reader refuses a larger file, and nothing could then repair it.
    if (text.size() > kMaxFileSize)
        Fail("レジストリファイルを書き込めません", path, "書き込むと 1 MiB を超えてしまいます");
    try {
        ReplacedFile file(path, 0600);
        file.Write(text.data(), text.size());
        file.Commit();
    } catch (const FileReplaceError& e) {
        FailWriting("レジストリファイルを書き込めません", path, e.Error(), e.what());
    }
}

/// Applies `change` to the file as it stands under the exclusive lock and writes the
/// file when `change` returns true; the contents as they are afterwards.
RegistryFile ChangeFile(const std::string& path, const std::function<bool(RegistryFile&)>& change) {
    MakeFolders(path);
    const LockedFile file = OpenLocked(path, true);
    RegistryFile contents = RegistryFile::Parse(ReadAll(file, path), path);
    if (!change(contents)) return contents;
    ReplaceFile(path, contents.Format());
    return contents;
}

/// The file as one read under the shared lock finds it; empty when there is none.
RegistryFile ReadFile(const std::string& path) {
    const LockedFile file = OpenLocked(path, false);
    if (file.fd() < 0) return {};
    return RegistryFile::Parse(ReadAll(file, path), path);
}

std::string FullPath(const std::string& keyPath, const std::string& section) {
    std::string path = std::string(kRoot) + "\\" + keyPath;
    if (!section.empty()) path += "\\" + section;
    return path;
}

/// Whether `file` holds `text` as the value's text or, for nullopt, misses the value. A
/// value of another type holds neither, so no change that did not see it replaces it.
bool Holds(const RegistryFile& file, const std::string& fullPath, const std::string& name,
           const std::optional<std::string>& text) {
    const std::string* data = file.FindData(fullPath, name);
    if (!data) return !text;
    return text && DecodeTextData(*data) == text;
}

/// Stores text values into the key at `fullPath` in one pass; the contents afterwards.
RegistryFile WriteValues(const std::string& filePath, const std::string& fullPath,
                         const RegistryKey::TextValues& values) {
    RegistryKey::TextValues data;
    for (const auto& [name, text] : values) data.emplace_back(name, EncodeTextData(text));
    return ChangeFile(filePath, [&](RegistryFile& file) {
        bool changed = false;
        for (const auto& [name, encoded] : data) changed |= file.SetData(fullPath, name, encoded);
        return changed;
    });
}

}  // namespace

RegistryKey::RegistryKey(const std::string& keyPath)
    : keyPath_(keyPath), filePath_(FilePath()), contents_(ReadFile(filePath_)) {
    const std::string key = FullPath({});
    if (contents_.HasKey(key)) return;
    try {
        contents_ = ChangeFile(filePath_, [&](RegistryFile& f) { return f.AddKey(key); });
    } catch (const ERegistryOutOfReach&) {
        // A missing key reads as one without values; its line waits for the first write.
    }
}

std::string RegistryKey::FilePath() { return ConfigHome() + "/mosaiva/HKEY_CURRENT_USER.reg"; }

std::string RegistryKey::FullPath(const std::string& section) const { return ::FullPath(keyPath_, section); }

std::optional<std::string> RegistryKey::FindString(const std::string& section, const std::string& name) const {
    const std::string* data = contents_.FindData(FullPath(section), name);
    if (!data) return std::nullopt;
    std::optional<std::string> text = DecodeTextData(*data);
    if (!text)
        throw ERegistryException(filePath_ + ": " + FullPath(section) + " のレジストリ値 \"" + name +
                                 "\" はテキストではありません。");
    return text;
}

std::string RegistryKey::ReadString(const std::string& section, const std::string& name,
                                    const std::string& defaultValue) const {
    return FindString(section, name).value_or(defaultValue);
}

std::int32_t RegistryKey::ReadInteger(const std::string& section, const std::string& name,
                                      std::int32_t defaultValue) const {
    return StrToIntDef(ReadString(section, name, {}), defaultValue);
}

bool RegistryKey::ReadBool(const std::string& section, const std::string& name, bool defaultValue) const {
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void RegistryKey::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    WriteStrings(section, {{name, value}});
}

void RegistryKey::WriteInteger(const std::string& section, const std::string& name, std::int32_t value) {
    WriteString(section, name, std::to_string(value));
}

void RegistryKey::WriteBool(const std::string& section, const std::string& name, bool value) {
    WriteString(section, name, value ? "1" : "0");
}

void RegistryKey::WriteStrings(const std::string& section, const TextValues& values) {
    contents_ = WriteValues(filePath_, FullPath(section), values);
}

std::vector<RegistryKey::TextChange> RegistryKey::WriteStringsIfUnchanged(const std::string& keyPath,
                                                                          const std::string& section,
                                                                          const std::vector<TextChange>& changes) {
    const std::string fullPath = ::FullPath(keyPath, section);
    std::vector<TextChange> stored, held;
    bool read = false, chosenWritten = false;
    try {
        ChangeFile(FilePath(), [&](RegistryFile& file) {
            read = true;
            bool changed = false;
            for (const TextChange& change : changes) {
                if (Holds(file, fullPath, change.name, change.text)) {
                    held.push_back(change);
                    stored.push_back(change);
                } else if (change.chosen || Holds(file, fullPath, change.name, change.read)) {
                    changed |= file.SetData(fullPath, change.name, EncodeTextData(change.text));
                    chosenWritten |= change.chosen;
                    stored.push_back(change);
                }
            }
            return changed;
        });
    } catch (const ERegistryOutOfReach&) {
        // What only reading made is no loss: the next pass that reaches the file fills it in.
        const auto chosen = [](const TextChange& change) { return change.chosen; };
        if (read ? chosenWritten : std::any_of(changes.begin(), changes.end(), chosen)) throw;
        return held;
    }
    return stored;
}
