/*
 * Reads the running program's path from the /proc/self/exe link.
 */
#include "ProgramFile.h"

#include <climits>
#include <unistd.h>

std::string ProgramFile() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // A result that fills the whole buffer may be cut off, so it counts as a failure.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return "";
    return std::string(path, static_cast<std::size_t>(n));
}
