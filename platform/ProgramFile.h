#pragma once

#include <string>

/// The full path of the running program's own file; "" when the system will not tell.
std::string ProgramFile();

/// The folder of the running program's own file, where the modules and helper programs
/// that it needs lie; "." when the system will not name the file.
std::string ProgramFileFolder();

/// Loads the module `fileName` from the running program's folder with every symbol
/// resolved at once and kept to itself, for the rest of the process: the libraries that
/// modules link (Qt, GLib) do not survive being unloaded. Null when it is missing or
/// does not load; loading it again gives the same handle.
void* LoadProgramModule(const char* fileName);
