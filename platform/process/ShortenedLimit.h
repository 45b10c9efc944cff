#pragma once

#include <chrono>

/// `limit`, or the shorter limit in milliseconds that the environment variable `variable`
/// gives: tests shorten waits that way; nothing lengthens them.
std::chrono::milliseconds LimitShortenedForTests(std::chrono::milliseconds limit, const char* variable);
