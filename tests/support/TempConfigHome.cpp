/*
 * Gives each test a temporary XDG_CONFIG_HOME and the registry file's path, text and inode under
 * it.
 */
#include "TempConfigHome.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// folder_ is declared before configHome_, so the folder exists when its path is exported.
TempConfigHome::TempConfigHome() : configHome_("XDG_CONFIG_HOME", folder_.Path().c_str()) {}

std::string TempConfigHome::RegistryPath() const { return folder_ / "mosaiva/HKEY_CURRENT_USER.reg"; }

std::string TempConfigHome::ReadRegistry() const {
    std::ifstream in(RegistryPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempConfigHome::WriteRegistry(const std::string& text) const {
    std::filesystem::create_directories(folder_ / "mosaiva");
    std::ofstream(RegistryPath(), std::ios::binary) << text;
}

ino_t TempConfigHome::RegistryInode() const {
    struct stat status {};
    // When stat fails, the zeroed struct makes the result 0.
    stat(RegistryPath().c_str(), &status);
    return status.st_ino;
}
