#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

// Opening a picture file by its kind: the one place that knows every reader.

/// Opens `path` with the reader its extension names, without regard to case:
/// bmp, jpg, jpeg, png, ico, wmf, emf, reading no more than the headers. Any other
/// extension, a file that cannot be read or a damaged header raises an exception whose
/// message names the file; damaged image data is found when the rows are decoded.
std::unique_ptr<Picture> OpenPicture(const std::string& path);

/// Opens `path` as the system's loader does: OpenPicture, then for a picture whose data
/// is checked on loading every row is decoded once, keeping none, so that damaged data
/// raises here.
std::unique_ptr<Picture> LoadPicture(const std::string& path);
