/*
 * Inspects an X server for tests: the root window's pixels, the pixmap a root property names,
 * whether a pixmap still exists, and the pixmap total across clients. Only PixmapExists touches
 * the error handler. It counts failures in serverErrors, which CountError increments.
 */
#include "RootWindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/Xutil.h>

#include <bit>

namespace {
int serverErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++serverErrors;
    return 0;
}
}  // namespace

std::vector<Colour> ReadRoot(Display* display, int width, int height) {
    std::vector<Colour> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
    // A failed read yields no pixels.
    if (!image) return pixels;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // The masked bits are shifted down by the mask's trailing zeros: mask 0xFF0000 turns pixel
        // 0x123456 into 0x12.
        return static_cast<int>((pixel & mask) >> std::countr_zero(mask));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back({channel(p, image->blue_mask), channel(p, image->green_mask),
                              channel(p, image->red_mask)});
        }
    XDestroyImage(image);
    return pixels;
}

Pixmap RootPixmapProperty(Display* display, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 1,
                       False, XA_PIXMAP, &type, &format, &count, &after, &data);
    // Format-32 data arrive as one unsigned long per item. Anything but exactly one item gives
    // None.
    const Pixmap pixmap = data && count == 1 ? *reinterpret_cast<unsigned long*>(data) : None;
    if (data) XFree(data);
    return pixmap;
}

bool PixmapExists(Display* display, Pixmap pixmap) {
    const XErrorHandler previous = XSetErrorHandler(CountError);
    serverErrors = 0;
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    // An unknown pixmap makes this request fail. XSync waits for the server, so the error reaches
    // CountError before the previous handler is restored.
    XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth);
    XSync(display, False);
    XSetErrorHandler(previous);
    return serverErrors == 0;
}

int ServerPixmapCount(Display* display) {
    const Atom pixmapType = XInternAtom(display, "PIXMAP", False);
    int clientCount = 0;
    XResClient* clients = nullptr;
    // The result is -1 when the XRes query fails. A client whose resources cannot be read is
    // skipped.
    if (!XResQueryClients(display, &clientCount, &clients)) return -1;
    int pixmaps = 0;
    for (int i = 0; i < clientCount; ++i) {
        int typeCount = 0;
        XResType* types = nullptr;
        if (!XResQueryClientResources(display, clients[i].resource_base, &typeCount, &types)) continue;
        for (int t = 0; t < typeCount; ++t)
            if (types[t].resource_type == pixmapType) pixmaps += static_cast<int>(types[t].count);
        XFree(types);
    }
    XFree(clients);
    return pixmaps;
}
