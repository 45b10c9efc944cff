#pragma once

#include <string>

/// The full path of the running program's own file; "" when the system will not tell.
std::string ProgramFile();
