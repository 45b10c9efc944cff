#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

/// Writes the input to a temporary file under each extension in turn, loads it and
/// converts it both ways; the readers' exceptions are the expected outcome.
int FuzzPictureFile(const std::uint8_t* data, std::size_t size, std::initializer_list<const char*> extensions);
