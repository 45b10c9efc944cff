/*
 * Finds the running program's file through /proc and loads helper modules from its folder by
 * building their paths.
 */
#include "files/ProgramFile.h"

#include <dlfcn.h>
#include <climits>
#include <unistd.h>

#include "files/FileNames.h"

std::string ProgramFile() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // A full buffer may mean a cut-off path, so it counts as unknown.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return "";
    return std::string(path, static_cast<std::size_t>(n));
}

std::string ProgramFileFolder() {
    const std::string program = ProgramFile();
    return program.empty() ? "." : ExtractFileDir(program);
}

void* ProgramModuleSymbol(const char* fileName, const char* name) {
    void* module = dlopen((ProgramFileFolder() + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    return module ? dlsym(module, name) : nullptr;
}
