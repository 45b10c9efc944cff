/*
 * Lowercases only the ASCII letters A-Z in a copy of the string.
 */
#include "core/AnsiText.h"

std::string AnsiLowerCase(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return S;
}
