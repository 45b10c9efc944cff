#pragma once

#include <string>

/// Where the tile goes: a name that holds no "/" anywhere lands in the folder of the
/// generator's own program file; any other name is used unchanged (a relative one then
/// resolves against the working folder). When the program's own file is unknown ("")
/// a name without a folder has nowhere to go: EInOutError says so.
std::string CompleteOutputPath(const std::string& OutFile, const std::string& ProgramFile);
