/*
 * Splits path strings by text alone, never asking the file system.
 */
#include "files/FileNames.h"

std::string ExtractFileExt(const std::string& FileName) {
    // One search for both signs, so a dot before a slash fails.
    const std::size_t last = FileName.find_last_of("./");
    if (last == std::string::npos || FileName[last] != '.') return "";
    return FileName.substr(last);
}

std::string ExtractFileDir(const std::string& FileName) {
    const std::size_t slash = FileName.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : FileName.substr(0, slash);
}
