#pragma once

#include <string>

/// The full path of the running program's own file; "" when the system will not tell.
std::string ProgramFile();

/// The folder of the running program's own file, where the modules and helper programs
/// that it needs lie; "." when the system will not name the file.
std::string ProgramFileFolder();

/// The function `name` of the module `fileName` in the running program's folder. The
/// module is loaded with every symbol resolved at once and kept to itself, for the rest of
/// the process: the libraries that modules link (Qt, GLib) do not survive being unloaded.
/// Null when the module is missing, does not load or lacks the function; asking again
/// finds the module already loaded.
void* ProgramModuleSymbol(const char* fileName, const char* name);

template <typename Function>
Function* ProgramModuleFunction(const char* fileName, const char* name) {
    return reinterpret_cast<Function*>(ProgramModuleSymbol(fileName, name));
}
