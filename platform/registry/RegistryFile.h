#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The contents of a registry file in registry-export text format ("REGEDIT4", then
/// "[full key path]" lines, each followed by its `"Name"=data` lines). Keys keep their
/// file order; values, comments and data of every type keep their text, so a file
/// rewritten after a change differs from the one read only where the change is.
/// Key paths and value names compare without regard to ASCII case.
class RegistryFile {
public:
    /// An empty text is an empty registry. Anything that is not the format raises
    /// ERegistryException naming `fileName` and the line.
    static RegistryFile Parse(std::string_view text, const std::string& fileName);
    std::string Format() const;

    /// True when the key's line or the line of one of its subkeys is present.
    bool HasKey(std::string_view path) const;
    /// Adds the key's line after its parent's keys (at the end when the parent has no
    /// line); false when the key already exists.
    bool AddKey(std::string_view path);

    /// The data of a value as stored (the text after "="); nullptr when the key or the
    /// value is missing.
    const std::string* FindData(std::string_view keyPath, std::string_view name) const;
    /// Stores `data` under `name`, creating the key when missing and keeping the
    /// spelling of a key or value already stored; false when nothing changed.
    bool SetData(std::string_view keyPath, std::string_view name, const std::string& data);

private:
    // One line of a key's block: a value (name set) or a comment.
    struct Entry {
        std::optional<std::string> name;
        std::string nameToken;  // the name as written, quotes and escapes included
        std::string data;       // a value's data, or a comment's whole line
    };
    struct Key {
        std::string path;
        std::vector<Entry> entries;
    };

    /// Adds the key's own line after its parent's keys.
    Key& InsertKey(std::string_view path);
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;

    std::vector<std::string> preamble_;  // comment lines before the first key
    std::vector<Key> keys_;
};

/// The data that stores `text` as a text value: a quoted string, or hex(1) bytes with
/// a closing 00 when the text holds a byte below 0x20.
std::string EncodeTextData(std::string_view text);
/// The text of a text value's data, up to its first NUL byte; nullopt when the data is
/// of another type (dword, binary, any other hex(N)).
std::optional<std::string> DecodeTextData(std::string_view data);
