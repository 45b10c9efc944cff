#pragma once

#include <string>

/// Where the tile goes: a name that holds no "/" anywhere lands in the folder of the
/// generator's own program file; any other name is used unchanged (a relative one then
/// resolves against the working folder).
std::string CompleteOutputPath(const std::string& OutFile, const std::string& ProgramFile);
