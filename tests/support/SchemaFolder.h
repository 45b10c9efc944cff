#pragma once

#include <string>
#include <vector>

#include "TempFolder.h"

/// A data folder whose compiled settings schemas are only those a test puts there, so a
/// desktop's schema is there or not whatever this machine has installed.
class SchemaFolder {
public:
    /// `installed`: schema files of this machine's (gsettings-desktop-schemas, a test
    /// dependency) to copy in, with the files their enumerations come from; `written`:
    /// schema files' texts of the test's own.
    explicit SchemaFolder(const std::vector<std::string>& installed = {},
                          const std::vector<std::string>& written = {});

    /// Makes this folder the only one where GLib looks for schemas. For a child process:
    /// GLib reads these variables once per process.
    void UseOnly() const;

private:
    TempFolder data_;
};

/// The schema files of GNOME's background settings.
inline const std::vector<std::string> kGnomeBackgroundSchemas = {"org.gnome.desktop.background.gschema.xml",
                                                                 "org.gnome.desktop.enums.xml"};
