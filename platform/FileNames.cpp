/*
 * Gives the extension, dot included, of the last path part: "dir.x/name" gives "", because the
 * slash comes last.
 */
#include "FileNames.h"

std::string ExtractFileExt(const std::string& FileName) {
    const std::size_t last = FileName.find_last_of("./");
    if (last == std::string::npos || FileName[last] != '.') return "";
    return FileName.substr(last);
}
