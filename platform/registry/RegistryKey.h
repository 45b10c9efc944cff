#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "registry/RegistryFile.h"

/// The longest a pass waits for another program to release the registry file's lock.
inline constexpr std::chrono::seconds kSettingsLockLimit{5};
/// Tests may shorten the limit through this environment variable (in milliseconds);
/// nothing lengthens it.
inline constexpr char kSettingsLockLimitVariable[] = "MOSV_TEST_SETTINGS_LOCK_LIMIT";

/// An access that cannot be made now: another program holds the registry file's lock past
/// the limit, or the file or its folder refuses writing. A write of values that are no
/// choice of the user's may give up on it without a word.
class ERegistryOutOfReach : public ERegistryException {
public:
    using ERegistryException::ERegistryException;
};

/// One key of HKEY_CURRENT_USER, kept in the registry file
/// $XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg (registry-export text format;
/// XDG_CONFIG_HOME defaults to ~/.config). Sections are the key's subkeys ("" is the
/// key itself), created when a value is first written into them. Key paths use "\" as
/// the registry does ("Software\\Ruv\\Mosaiva"); key and value names compare without
/// regard to ASCII case, and a write keeps the spelling already stored.
///
/// Opening the key reads the file once, under a shared lock, and creates the key when
/// it is missing and the file can be written; reads answer from that reading. Every
/// write is one pass: it takes an exclusive lock, re-reads the file, and replaces it
/// atomically (a file behind a symbolic link is replaced where it lies, the link followed
/// as ReplacedFileTarget follows it), so writers in several processes lose none of each
/// other's values. A write that changes nothing opens nothing for writing. No wait for
/// the lock lasts longer than kSettingsLockLimit: then the access raises
/// ERegistryOutOfReach, saying that another program is using the file, and for as long
/// again the process's accesses try the lock once instead of waiting.
/// Failures raise ERegistryException with a message that names the file; a file that
/// cannot be parsed, is larger than 1 MiB or is no regular file raises it on every
/// access and is never rewritten, and no write makes a file larger than 1 MiB.
class RegistryKey {
public:
    using TextValues = std::vector<std::pair<std::string, std::string>>;

    explicit RegistryKey(const std::string& keyPath);

    /// The stored text; nullopt when the section or the value is missing. A value of
    /// another type (dword, binary) raises ERegistryException.
    std::optional<std::string> FindString(const std::string& section, const std::string& name) const;
    /// The stored text, or `defaultValue` when the section or the value is missing.
    std::string ReadString(const std::string& section, const std::string& name,
                           const std::string& defaultValue) const;
    /// The stored text as a decimal number: leading blanks and a sign are allowed;
    /// an empty text, any other text (trailing blanks included) or a number outside
    /// the 32-bit range gives `defaultValue`, as a missing value does.
    std::int32_t ReadInteger(const std::string& section, const std::string& name,
                             std::int32_t defaultValue) const;
    /// An integer read with default 0 or 1; true when it is not 0.
    bool ReadBool(const std::string& section, const std::string& name, bool defaultValue) const;

    /// Every value is written as text: integers in decimal, Booleans as "1" or "0".
    /// Later reads through this key see the file as the write left it.
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    /// Writes text values (name, text) into one section in a single pass.
    void WriteStrings(const std::string& section, const TextValues& values);

    /// A text value to store where the file still holds the text that was read.
    struct TextChange {
        std::string name;
        std::optional<std::string> read;  // nullopt: the value was missing
        std::string text;
        /// The user's own choice: stored whatever the file holds now.
        bool chosen = false;
    };
    /// Stores text values into one section of `keyPath` in a single pass, without
    /// opening the key for reading first (one exclusive lock, one read, at most one
    /// replacement). Under the lock, a value is stored only where the file's text is
    /// still the one read, or still missing, or where it is chosen; what another program
    /// stored meanwhile stands against the rest. A pass in which no chosen value needs
    /// writing gives up without an error when the lock stays taken past the limit or
    /// the file or its folder refuses writing. Gives the changes whose text the file
    /// now holds.
    static std::vector<TextChange> WriteStringsIfUnchanged(const std::string& keyPath, const std::string& section,
                                                            const std::vector<TextChange>& changes);

    /// The registry file's path for the current environment.
    static std::string FilePath();

private:
    std::string FullPath(const std::string& section) const;

    std::string keyPath_;
    std::string filePath_;
    RegistryFile contents_;
};
