/*
 * ParseInteger does all the parsing and returns nothing for any text it refuses. StrToIntDef turns
 * that empty result into the default, and StrToInt turns it into an EConvertError that quotes the
 * text.
 */
#include "core/IntegerText.h"

#include <optional>
#include <string>

#include "core/Exceptions.h"

namespace {

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Blanks and a sign alone hold no digits.
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The limit INT32_MAX + 1 lets -2147483648 through and stops the value growing long before
        // int64 could overflow.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Only a positive value can be out of range here: 2147483648 without a minus fails.
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue) {
    return ParseInteger(text).value_or(defaultValue);
}

std::int32_t StrToInt(std::string_view text) {
    if (const auto value = ParseInteger(text)) return *value;
    throw EConvertError("'" + std::string(text) + "' は正しい整数値ではありません。");
}
