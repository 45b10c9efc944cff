#pragma once

#include <cstdint>
#include <string>

/// One key of HKEY_CURRENT_USER, kept in the registry file
/// $XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg (registry-export text format).
/// The key is opened on construction and created when missing; sections are its
/// subkeys, created when a value is first written into them. Key paths use "\"
/// as the registry does ("Software\\Ruv\\Mosaiva"). Every change is written at once,
/// under an exclusive lock, by replacing the file atomically.
/// Failures raise ERegistryException with a message that names the file.
class RegistryKey {
public:
    explicit RegistryKey(const std::string& keyPath);

    /// The stored text, or `defaultValue` when the section or the value is missing.
    /// A value of another type raises ERegistryException.
    std::string ReadString(const std::string& section, const std::string& name,
                           const std::string& defaultValue) const;
    /// The stored text converted as StrToIntDef does, or `defaultValue`.
    std::int32_t ReadInteger(const std::string& section, const std::string& name,
                             std::int32_t defaultValue) const;
    /// An integer read with default 0 or 1; true when it is not 0.
    bool ReadBool(const std::string& section, const std::string& name, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);

    /// The registry file's path for the current environment.
    static std::string FilePath();

private:
    std::string keyPath_;
};
