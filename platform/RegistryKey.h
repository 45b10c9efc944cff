#pragma once

#include <cstdint>
#include <functional>
#include <string>

class RegistryFile;

/// One key of HKEY_CURRENT_USER, kept in the registry file
/// $XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg (registry-export text format;
/// XDG_CONFIG_HOME defaults to ~/.config). The key is opened on construction and
/// created when missing; sections are its subkeys ("" is the key itself), created
/// when a value is first written into them. Key paths use "\" as the registry does
/// ("Software\\Ruv\\Mosaiva"); key and value names compare without regard to ASCII
/// case, and a write keeps the spelling already stored.
///
/// Nothing is cached: every read loads the file under a shared lock, and every write
/// takes an exclusive lock, re-reads the file, and replaces it atomically (temporary
/// file in the same folder, renamed over it; a file behind a symbolic link is replaced
/// where it lies), so writers in several processes lose none of each other's values. A write that changes nothing leaves the file alone.
/// Failures raise ERegistryException with a message that names the file; a file that
/// cannot be parsed, is larger than 1 MiB or is no regular file raises it on every
/// access and is never rewritten.
class RegistryKey {
public:
    explicit RegistryKey(const std::string& keyPath);

    /// The stored text, or `defaultValue` when the section or the value is missing.
    /// A value of another type (dword, binary) raises ERegistryException.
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
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);

    /// The registry file's path for the current environment.
    static std::string FilePath();

private:
    std::string FullPath(const std::string& section) const;
    RegistryFile Load() const;
    /// Applies `change` to the file as it stands under the exclusive lock; writes the
    /// file when `change` returns true.
    void Change(const std::function<bool(RegistryFile&)>& change);

    std::string keyPath_;
    std::string filePath_;
};
