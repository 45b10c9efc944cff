#pragma once

#include <string>

/// Writes an executable shell script at `path` whose body is `body` (after "#!/bin/sh").
void WriteScript(const std::string& path, const std::string& body);

/// The text of the file at `path` once it exists, waiting for a detached program to
/// write it; "" when it has not appeared within ten seconds. Scripts write to a
/// temporary name and rename it, so a file that exists is complete.
std::string WaitForFile(const std::string& path);
