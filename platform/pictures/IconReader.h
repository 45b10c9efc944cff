#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

/// Opens an icon file, checking its directory; the size is that of its first image.
/// An icon cannot become a bitmap: conversion raises EConvertError.
std::unique_ptr<Picture> LoadIconPicture(const std::string& path);
