#pragma once

#include <string>

/// S with the ASCII letters A-Z made lower case. Other bytes stay as they are, so the
/// UTF-8 sequences of file names pass through unchanged.
std::string AnsiLowerCase(std::string S);
