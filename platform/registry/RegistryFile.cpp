/*
 * Reads and writes registry-export text. Parse walks the text line by line through Parser, which
 * keeps the position and line number for its error messages, and builds the comment lines before
 * the first key and an ordered list of keys, each holding its value and comment lines. Format
 * writes them back with each name as it was written and each value's data text unchanged. Lookups
 * compare names through AnsiLowerCase. SetData and AddKey place a new key after the lines of its
 * parent's keys through InsertKey. EncodeTextData and DecodeTextData convert between text and a
 * value's data.
 */
#include "registry/RegistryFile.h"

#include <algorithm>
#include <unordered_map>

#include "core/AnsiText.h"
#include "core/Exceptions.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr char kHexDigits[] = "0123456789abcdef";

bool SameName(std::string_view a, std::string_view b) {
    // Comparing sizes first skips both lower-casing copies when the lengths differ.
    return a.size() == b.size() && AnsiLowerCase(std::string(a)) == AnsiLowerCase(std::string(b));
}

/// True when `path` is `key` itself or one of its subkeys.
bool WithinKey(std::string_view path, std::string_view key) {
    // For key "A\Soft": "A\Soft\App" is within it because the next byte is a backslash;
    // "A\Software" is not, because the next byte is 'w'.
    if (path.size() < key.size() || !SameName(path.substr(0, key.size()), key)) return false;
    return path.size() == key.size() || path[key.size()] == '\\';
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHexNumber(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (HexValue(c) < 0) return false;
    return true;
}

/// The bytes of a comma-separated hex list, which may run over several lines joined by
/// a "\" at the end of each; nullopt when it is not such a list.
std::optional<std::string> ParseHexList(std::string_view list) {
    std::string compact;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A backslash right before a line break joins two lines and both are dropped; any other
        // backslash stays and fails the item check below.
        if (list[i] == '\\' && i + 1 < list.size() && list[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (list[i] != ' ' && list[i] != '\t') compact += list[i];
    }
    std::string bytes;
    // An empty list, as in "hex:", is zero bytes rather than an error.
    if (compact.empty()) return bytes;
    std::size_t pos = 0;
    while (true) {
        // For "0a,ff" this gives the bytes 0x0a and 0xff; "a,ff" or a trailing comma such as "0a,"
        // leaves an item that is not two digits, so nullopt. When no comma is left, comma - pos
        // wraps and substr takes the rest.
        const std::size_t comma = compact.find(',', pos);
        const std::string_view item = std::string_view(compact).substr(pos, comma - pos);
        if (item.size() != 2 || !IsHexNumber(item)) return std::nullopt;
        bytes += static_cast<char>(HexValue(item[0]) * 16 + HexValue(item[1]));
        if (comma == std::string::npos) return bytes;
        pos = comma + 1;
    }
}

/// Types 1 (text) and 2 (text naming environment variables, read unexpanded) hold text.
bool IsTextType(std::string_view type) {
    while (type.size() > 1 && type[0] == '0') type.remove_prefix(1);
    // Leading zeros go first, so "0001" counts as type 1; a lone "0" stays "0".
    return type == "1" || type == "2";
}

/// Splits `data` of a hex value into its type ("" for plain hex:) and its byte list.
bool SplitHexData(std::string_view data, std::string_view& type, std::string_view& list) {
    if (StartsWith(data, "hex:")) {
        type = {};
        list = data.substr(4);
        return true;
    }
    if (!StartsWith(data, "hex(")) return false;
    const std::size_t close = data.find("):");
    // The type must be hex digits, so "hex():" with an empty type is refused.
    if (close == std::string_view::npos || !IsHexNumber(data.substr(4, close - 4))) return false;
    type = data.substr(4, close - 4);
    list = data.substr(close + 2);
    return true;
}

/// Reads a quoted string starting at `s[pos]` (the opening quote), with \\ and \" as
/// the only escapes; on success `pos` is just past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& pos) {
    std::string out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            pos = i + 1;
            return out;
        }
        if (s[i] == '\\') {
            // Any other escape, such as \n, makes the whole string invalid rather than literal.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
            ++i;
        }
        out += s[i];
    }
    return std::nullopt;
}

/// Why `data` is none of the value forms (text, dword, hex list); nullptr when it is one.
const char* DataProblem(std::string_view data) {
    std::string_view type, list;
    if (StartsWith(data, "\"")) {
        std::size_t end = 0;
        // The closing quote must be the last byte; nothing may follow it.
        return ParseQuoted(data, end) && end == data.size() ? nullptr : "テキストが壊れています";
    }
    if (StartsWith(data, "dword:"))
        return data.size() == 14 && IsHexNumber(data.substr(6)) ? nullptr : "dword の値が16進数8桁ではありません";
    if (SplitHexData(data, type, list))
        return ParseHexList(list) ? nullptr : "hex の値がバイトの並びではありません";
    return "値の形式がわかりません";
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // The inverse of ParseQuoted, so a quoted name or text reads back unchanged.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool HoldsControlByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

/// Names holding a line break or another control byte cannot be written in the format.
void CheckWritable(std::string_view what, std::string_view name) {
    if (HoldsControlByte(name))
        throw ERegistryException("レジストリに" + std::string(what) + " \"" + std::string(name) +
                                 "\" を保存できません（制御文字を含んでいます）。");
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool IsBlank(std::string_view s) { return TrimRight(s).empty(); }

class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

    // lineNumber_ is the number of the line NextLine returned last, so the message names the line
    // at fault.
    [[noreturn]] void Fail(const std::string& why) const {
        throw ERegistryException(fileName_ + ": レジストリファイルを読み込めません（" + std::to_string(lineNumber_) +
                                 " 行目: " + why + "）。");
    }

    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        // Every carriage return before the break goes, not just a CRLF's one, so a line
        // reads the same after it has been written back with a plain "\n".
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line without a break, pos_ ends at size + 1, so the next call returns
        // false.
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

private:
    std::string_view text_;
    // Held by reference, so the Parser must not outlive the caller's string.
    const std::string& fileName_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
};

}  // namespace

RegistryFile RegistryFile::Parse(std::string_view text, const std::string& fileName) {
    RegistryFile file;
    // Only non-empty text must begin with the header line.
    if (text.empty()) return file;
    Parser parser(text, fileName);
    std::string_view line;
    parser.NextLine(line);
    if (TrimRight(line) != kHeader) parser.Fail("レジストリファイルの1行目 \"REGEDIT4\" ではありません");

    // Where each key and each of its values stands, by lower-case name, so that a file
    // with many keys or values parses in time proportional to its length.
    std::unordered_map<std::string, std::size_t> keyAt;
    std::vector<std::unordered_map<std::string, std::size_t>> valueAt;
    Key* current = nullptr;
    std::unordered_map<std::string, std::size_t>* currentValues = nullptr;
    while (parser.NextLine(line)) {
        if (IsBlank(line)) continue;
        // A comment after a key stays in that key's block, so Format writes it in the same place.
        if (line[0] == ';') {
            if (current)
                current->entries.push_back({std::nullopt, {}, std::string(line)});
            else
                file.preamble_.emplace_back(line);
            continue;
        }
        if (line[0] == '[') {
            const std::string_view trimmed = TrimRight(line);
            // Deletion lines "[-path]" are refused, as is "[]" by its size.
            if (trimmed.size() < 3 || trimmed.back() != ']' || trimmed[1] == '-')
                parser.Fail("キーの行 \"[path]\" ではありません");
            const std::string_view path = trimmed.substr(1, trimmed.size() - 2);
            // A key met twice merges into its first block, and later values go there.
            const auto [at, added] = keyAt.try_emplace(AnsiLowerCase(std::string(path)), file.keys_.size());
            if (added) {
                file.keys_.push_back(Key{std::string(path), {}});
                valueAt.emplace_back();
            }
            // Pointers are taken again after each push_back, since a reallocation of keys_ or
            // valueAt would move the blocks.
            current = &file.keys_[at->second];
            currentValues = &valueAt[at->second];
            continue;
        }
        if (line[0] != '"' && line[0] != '@') parser.Fail("キー、値、コメントのどれでもありません");
        if (!current) parser.Fail("最初のキーより前に値があります");

        Entry entry;
        std::size_t pos = 1;
        // The default value "@" leaves pos at 1, so its nameToken is "@".
        if (line[0] == '@') {
            entry.name = std::string();
        } else {
            pos = 0;
            entry.name = ParseQuoted(line, pos);
            if (!entry.name) parser.Fail("値の名前に閉じる引用符がありません");
        }
        entry.nameToken = std::string(line.substr(0, pos));
        if (pos >= line.size() || line[pos] != '=') parser.Fail("値の名前の後に \"=\" がありません");
        entry.data = std::string(TrimRight(line.substr(pos + 1)));

        std::string_view type, list;
        // Only hex data continues over lines. Each following line is joined with "\n", which
        // ParseHexList later drops together with the backslash before it. The data starts with
        // "hex", so back() never meets an empty string.
        if (SplitHexData(entry.data, type, list))
            while (entry.data.back() == '\\') {
                std::string_view more;
                if (!parser.NextLine(more)) parser.Fail("hex の値の途中で終わっています");
                entry.data += '\n';
                entry.data += TrimRight(more);
            }
        if (const char* problem = DataProblem(entry.data)) parser.Fail(problem);

        // A value repeated within a key keeps its first position and spelling but takes the later
        // data.
        const auto [at, added] = currentValues->try_emplace(AnsiLowerCase(*entry.name), current->entries.size());
        if (added)
            current->entries.push_back(std::move(entry));
        else
            current->entries[at->second].data = std::move(entry.data);
    }
    return file;
}

std::string RegistryFile::Format() const {
    std::string out(kHeader);
    out += "\n\n";
    // The file's own blank lines are not kept: one blank line follows the header, the preamble and
    // each key block.
    for (const std::string& comment : preamble_) out += comment + "\n";
    if (!preamble_.empty()) out += "\n";
    for (const Key& key : keys_) {
        out += "[" + key.path + "]\n";
        for (const Entry& entry : key.entries)
            out += entry.name ? entry.nameToken + "=" + entry.data + "\n" : entry.data + "\n";
        out += "\n";
    }
    return out;
}

RegistryFile::Key* RegistryFile::FindKey(std::string_view path) {
    for (Key& key : keys_)
        if (SameName(key.path, path)) return &key;
    return nullptr;
}

const RegistryFile::Key* RegistryFile::FindKey(std::string_view path) const {
    // The non-const FindKey only searches, so casting away const changes nothing.
    return const_cast<RegistryFile*>(this)->FindKey(path);
}

bool RegistryFile::HasKey(std::string_view path) const {
    // True for "A" even when only "A\B" has a line.
    for (const Key& key : keys_)
        if (WithinKey(key.path, path)) return true;
    return false;
}

bool RegistryFile::AddKey(std::string_view path) {
    // A key present only through its subkeys' lines counts as existing, so no line of its own is
    // added.
    if (HasKey(path)) return false;
    InsertKey(path);
    return true;
}

RegistryFile::Key& RegistryFile::InsertKey(std::string_view path) {
    CheckWritable("キー", path);
    const std::size_t slash = path.rfind('\\');
    // "A\Soft\App" has parent "A\Soft"; a path without a backslash has no parent and is added at
    // the end.
    const std::string_view parent = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    auto at = keys_.end();
    if (!parent.empty())
        for (auto it = keys_.begin(); it != keys_.end(); ++it)
            if (WithinKey(it->path, parent)) at = it + 1;
    return *keys_.insert(at, Key{std::string(path), {}});
}

const std::string* RegistryFile::FindData(std::string_view keyPath, std::string_view name) const {
    const Key* key = FindKey(keyPath);
    if (!key) return nullptr;
    for (const Entry& entry : key->entries)
        if (entry.name && SameName(*entry.name, name)) return &entry.data;
    return nullptr;
}

bool RegistryFile::SetData(std::string_view keyPath, std::string_view name, const std::string& data) {
    CheckWritable("値の名前", name);
    Key* key = FindKey(keyPath);
    const bool added = !key;
    // A key that exists only through the lines of its subkeys still needs a line of its own.
    if (added) key = &InsertKey(keyPath);
    for (Entry& entry : key->entries)
        if (entry.name && SameName(*entry.name, name)) {
            // Equal data still reports a key line that was just created as a change.
            if (entry.data == data) return added;
            entry.data = data;
            return true;
        }
    // New values go last in the block; the empty name is written as "@", others quoted.
    key->entries.push_back({std::string(name), name.empty() ? "@" : Quote(name), data});
    return true;
}

std::string EncodeTextData(std::string_view text) {
    // A line break cannot be written inside a quoted line, so such text goes as bytes: "a\nb"
    // becomes "hex(1):61,0a,62,00".
    if (!HoldsControlByte(text)) return Quote(text);
    std::string out = "hex(1):";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15];
        out += ',';
    }
    // The closing 00 is the NUL at which DecodeTextData cuts the text.
    return out + "00";
}

std::optional<std::string> DecodeTextData(std::string_view data) {
    std::optional<std::string> text;
    std::string_view type, list;
    if (StartsWith(data, "\"")) {
        std::size_t end = 0;
        text = ParseQuoted(data, end);
    } else if (SplitHexData(data, type, list) && IsTextType(type)) {
        text = ParseHexList(list);
    }
    // When there is no NUL, find gives npos and min makes the erase start at the end, so nothing
    // is erased.
    if (text) text->erase(std::min(text->find('\0'), text->size()));
    return text;
}
