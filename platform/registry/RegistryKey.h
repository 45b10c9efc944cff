#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "registry/RegistryFile.h"

/// One key of HKEY_CURRENT_USER, kept in the registry file
/// $XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg (registry-export text format;
/// XDG_CONFIG_HOME defaults to ~/.config). Sections are the key's subkeys ("" is the
/// key itself), created when a value is first written into them. Key paths use "\" as
/// the registry does ("Software\\Ruv\\Mosaiva"); key and value names compare without
/// regard to ASCII case, and a write keeps the spelling already stored.
///
/// Opening the key reads the file once, under a shared lock, and creates the key when
/// it is missing; reads answer from that reading. Every write is one pass: it takes an
/// exclusive lock, re-reads the file, and replaces it atomically (a file behind a
/// symbolic link is replaced where it lies), so writers in several processes lose none
/// of each other's values. A write that changes nothing opens nothing for writing.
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
    /// stored meanwhile stands against the rest. Gives the changes whose text the file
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
