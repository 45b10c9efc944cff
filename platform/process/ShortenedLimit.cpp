/*
 * Reads an environment variable as whole milliseconds and uses it only to shorten the given limit.
 */
#include "process/ShortenedLimit.h"

#include <algorithm>
#include <cstdlib>

std::chrono::milliseconds LimitShortenedForTests(std::chrono::milliseconds limit, const char* variable) {
    const char* text = std::getenv(variable);
    if (!text || !*text) return limit;
    char* end = nullptr;
    const long long shorter = std::strtoll(text, &end, 10);
    // Trailing text such as "50ms", zero or a negative number leaves the limit as it is.
    if (*end || shorter <= 0) return limit;
    return std::min(limit, std::chrono::milliseconds(shorter));
}
