/*
 * Builds a temporary data folder whose glib-2.0/schemas holds copies of installed schema files
 * plus the test's own texts, and compiles them on construction. UseOnly then points GLib's schema
 * search at that folder alone.
 */
#include "SchemaFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ChildProcess.h"

SchemaFolder::SchemaFolder(const std::vector<std::string>& installed, const std::vector<std::string>& written) {
    const std::filesystem::path schemas = data_ / "glib-2.0/schemas";
    std::filesystem::create_directories(schemas);
    for (const std::string& name : installed)
        std::filesystem::copy_file(std::filesystem::path("/usr/share/glib-2.0/schemas") / name, schemas / name);
    for (std::size_t i = 0; i < written.size(); ++i)
        std::ofstream(schemas / ("test" + std::to_string(i) + ".gschema.xml")) << written[i];
    const ProgramOutcome compiled = RunWithoutDisplay("/usr/bin/glib-compile-schemas", {schemas.string()});
    if (compiled.exitCode != 0) throw std::runtime_error("glib-compile-schemas: " + compiled.errorText);
}

void SchemaFolder::UseOnly() const {
    // GLib looks in the user's data folder, the system's and GSETTINGS_SCHEMA_DIR's.
    setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    setenv("XDG_DATA_DIRS", data_.Path().c_str(), 1);
    unsetenv("GSETTINGS_SCHEMA_DIR");
}
