#pragma once

#include <sys/types.h>

#include <string>

#include "TempFolder.h"

/// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives, so a test
/// never touches the user's registry file, and reads and writes that registry file.
class TempConfigHome {
public:
    TempConfigHome();

    const std::string& Path() const { return folder_.Path(); }
    std::string RegistryPath() const;

    /// The registry file's text; empty when there is none.
    std::string ReadRegistry() const;
    /// Replaces the registry file's text, creating its folder.
    void WriteRegistry(const std::string& text) const;
    /// Identifies the file's current version: a replaced file has a new inode.
    ino_t RegistryInode() const;

private:
    TempFolder folder_;
    ScopedEnvironment configHome_;
};
