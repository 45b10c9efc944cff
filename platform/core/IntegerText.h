#pragma once

#include <cstdint>
#include <string_view>

// Decimal integer texts as users type them and as the registry stores them: optional
// leading blanks, an optional sign, then digits only, within the 32-bit signed range.

/// The number of `text`, or `defaultValue` when `text` is no such integer (an empty
/// text, trailing blanks, other characters, a number outside the range).
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

/// The number of `text`; a text that is no such integer raises EConvertError naming it.
std::int32_t StrToInt(std::string_view text);
