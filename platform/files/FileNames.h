#pragma once

#include <string>

/// The extension of FileName: the text from its last "." on, when no "/" follows that
/// dot; "" when there is none. "a.b.png" gives ".png", "dir.d/readme" and "png" give "".
std::string ExtractFileExt(const std::string& FileName);

/// The folder part of FileName without a trailing "/" (except for the root itself);
/// "" when FileName holds no "/". "/opt/mosv/MosvExe" gives "/opt/mosv", "/x" gives "/".
std::string ExtractFileDir(const std::string& FileName);
