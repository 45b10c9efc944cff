#pragma once

#include <X11/Xlib.h>

#include <vector>

// Xlib defines None and Bool as macros: include this header after GoogleTest's.

struct Colour {
    int blue, green, red;
    bool operator==(const Colour&) const = default;
};

/// The pixels of the root window's top-left width x height area, row by row.
std::vector<Colour> ReadRoot(Display* display, int width, int height);

/// The pixmap that the root window's property `name` holds, or None.
Pixmap RootPixmapProperty(Display* display, const char* name);

/// Whether the server still knows `pixmap`; errors are caught while it asks.
bool PixmapExists(Display* display, Pixmap pixmap);

/// How many pixmaps the server holds for all its clients, retained ones included (XRes).
int ServerPixmapCount(Display* display);
