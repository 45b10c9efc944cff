#include "wallpaper/X11Wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "wallpaper/WallpaperModules.h"

namespace {

// Xlib's own error handlers end the process, for a lost connection with exit code 1.
// While we talk to the server an error only marks the attempt as failed, and a lost
// connection (the server went away or dropped us) makes every later request fail.
int serverErrors = 0;
bool connectionLost = false;

int CountServerError(Display*, XErrorEvent*) {
    ++serverErrors;
    return 0;
}

int IgnoreLostConnection(Display*) { return 0; }

void NoteLostConnection(Display*, void*) { connectionLost = true; }

class ErrorTrap {
public:
    ErrorTrap()
        : previous_(XSetErrorHandler(CountServerError)), previousLost_(XSetIOErrorHandler(IgnoreLostConnection)) {
        serverErrors = 0;
        connectionLost = false;
    }
    ~ErrorTrap() {
        XSetIOErrorHandler(previousLost_);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    /// Keeps a lost connection from ending the process.
    void Watch(Display* display) { XSetIOErrorExitHandler(display, NoteLostConnection, nullptr); }

    /// Waits until the server has answered every request so far; true when any failed
    /// or the connection is gone.
    bool Failed(Display* display) {
        XSync(display, False);
        return Failed();
    }
    /// Whether any request answered so far failed or the connection is gone.
    bool Failed() const { return serverErrors != 0 || connectionLost; }
    /// Forgets the failed requests so far; a lost connection stays lost.
    void Forget() { serverErrors = 0; }

private:
    XErrorHandler previous_;
    XIOErrorHandler previousLost_;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

/// Turns blue, green, red bytes into pixel values of a true-colour visual.
class PixelPacker {
public:
    explicit PixelPacker(const Visual& visual)
        : red_(ChannelValues(visual.red_mask)),
          green_(ChannelValues(visual.green_mask)),
          blue_(ChannelValues(visual.blue_mask)) {}

    unsigned long Pixel(const std::uint8_t* bgr) const {
        return red_[bgr[2]] | green_[bgr[1]] | blue_[bgr[0]];
    }

private:
    using Table = std::array<unsigned long, 256>;

    // Spreads 0..255 over the mask's bits, rounding to the nearest level.
    static Table ChannelValues(unsigned long mask) {
        Table table{};
        const int shift = std::countr_zero(mask);
        const unsigned long levels = mask >> shift;
        for (unsigned long c = 0; c < 256; ++c) table[c] = ((c * levels + 127) / 255) << shift;
        return table;
    }

    Table red_, green_, blue_;
};

bool IsTrueColour(const Visual& visual) {
    const auto contiguous = [](unsigned long mask) {
        return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1);
    };
    return (visual.c_class == TrueColor || visual.c_class == DirectColor) &&
           contiguous(visual.red_mask) && contiguous(visual.green_mask) &&
           contiguous(visual.blue_mask);
}

/// An image whose pixel (x, y) is picture pixel (columns[x], rows[y]).
ImagePtr PackImage(Display* display, Visual* visual, int depth, const WallpaperPixels& picture,
                   const std::vector<int>& columns, const std::vector<int>& rows) {
    const int width = static_cast<int>(columns.size());
    const int height = static_cast<int>(rows.size());
    ImagePtr image(XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0));
    if (!image) return nullptr;
    image->data = static_cast<char*>(
        std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
    if (!image->data) return nullptr;

    const PixelPacker packer(*visual);
    const bool direct = image->bits_per_pixel == 32 &&
                        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = picture.Row(rows[y]);
        char* target = image->data + static_cast<std::size_t>(image->bytes_per_line) * y;
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = packer.Pixel(source + 3 * columns[x]);
            if (direct) {
                const auto value = static_cast<std::uint32_t>(pixel);
                std::memcpy(target + 4 * x, &value, 4);
            } else {
                XPutPixel(image.get(), x, y, pixel);
            }
        }
    }
    return image;
}

std::vector<int> Run(int first, int count) {
    std::vector<int> run(count);
    for (int i = 0; i < count; ++i) run[i] = first + i;
    return run;
}

/// Nearest picture index for each of `count` screen positions.
std::vector<int> Scaled(int pictureSize, int count) {
    std::vector<int> scaled(count);
    for (int i = 0; i < count; ++i)
        scaled[i] = static_cast<int>(static_cast<std::int64_t>(i) * pictureSize / count);
    return scaled;
}

Pixmap ReadPixmapProperty(Display* display, Window root, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atom, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                           &after, &data) != Success)
        return None;
    Pixmap pixmap = None;
    // Format-32 property data arrive as longs.
    if (data && type == XA_PIXMAP && format == 32 && count == 1)
        pixmap = *reinterpret_cast<const unsigned long*>(data);
    if (data) XFree(data);
    return pixmap;
}

void WritePixmapProperty(Display* display, Window root, const char* name, Pixmap pixmap) {
    const unsigned long value = pixmap;
    XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

/// Fills `target` (the screen's size) with the picture as `placement` says.
bool Paint(Display* display, int screen, Pixmap target, const WallpaperPixels& picture,
           WallpaperPlacement placement) {
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const Window root = RootWindow(display, screen);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    const int width = picture.width;
    const int height = picture.height;
    GC gc = XCreateGC(display, target, 0, nullptr);
    bool painted = false;
    switch (placement) {
    case WallpaperPlacement::Tiled: {
        // Parts of the tile beyond the screen's size are never seen.
        ImagePtr tile = PackImage(display, visual, depth, picture,
                                  Run(0, std::min(width, screenWidth)),
                                  Run(0, std::min(height, screenHeight)));
        if (!tile) break;
        const Pixmap tilePixmap = XCreatePixmap(display, root, tile->width, tile->height, depth);
        XPutImage(display, tilePixmap, gc, tile.get(), 0, 0, 0, 0, tile->width, tile->height);
        XSetTile(display, gc, tilePixmap);
        XSetTSOrigin(display, gc, 0, 0);
        XSetFillStyle(display, gc, FillTiled);
        XFillRectangle(display, target, gc, 0, 0, screenWidth, screenHeight);
        XFreePixmap(display, tilePixmap);
        painted = true;
        break;
    }
    case WallpaperPlacement::Centred: {
        const int left = (screenWidth - width) / 2;
        const int top = (screenHeight - height) / 2;
        const int fromX = std::max(0, -left), toX = std::min(width, screenWidth - left);
        const int fromY = std::max(0, -top), toY = std::min(height, screenHeight - top);
        XSetForeground(display, gc, BlackPixel(display, screen));
        XFillRectangle(display, target, gc, 0, 0, screenWidth, screenHeight);
        ImagePtr visible = PackImage(display, visual, depth, picture, Run(fromX, toX - fromX),
                                     Run(fromY, toY - fromY));
        if (!visible) break;
        XPutImage(display, target, gc, visible.get(), 0, 0, left + fromX, top + fromY,
                  visible->width, visible->height);
        painted = true;
        break;
    }
    case WallpaperPlacement::Stretched: {
        ImagePtr whole = PackImage(display, visual, depth, picture, Scaled(width, screenWidth),
                                   Scaled(height, screenHeight));
        if (!whole) break;
        XPutImage(display, target, gc, whole.get(), 0, 0, 0, 0, whole->width, whole->height);
        painted = true;
        break;
    }
    }
    XFreeGC(display, gc);
    return painted;
}

}  // namespace

bool SetX11Wallpaper(const WallpaperPixels& picture, WallpaperPlacement placement) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    // The trap outlives the connection: closing it flushes requests that may still fail.
    ErrorTrap trap;
    std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) return false;
    Display* display = connection.get();
    trap.Watch(display);
    const int screen = DefaultScreen(display);
    if (!IsTrueColour(*DefaultVisual(display, screen))) return false;
    const Window root = RootWindow(display, screen);

    const Pixmap pixmap = XCreatePixmap(display, root, DisplayWidth(display, screen),
                                        DisplayHeight(display, screen), DefaultDepth(display, screen));
    if (!Paint(display, screen, pixmap, picture, placement) || trap.Failed(display)) return false;

    // Reading the current wallpaper, releasing it and putting ours in its place is one
    // step under a server grab: setters running at the same time would otherwise each
    // release the same old pixmap and leave all but the last new one behind for good.
    XGrabServer(display);
    // A pixmap that an earlier setter left behind is named by both properties; its
    // retained client is released so repeated runs do not pile up screen-sized pixmaps.
    // A stale id is refused by the server, which is harmless here.
    const Pixmap previous = ReadPixmapProperty(display, root, "_XROOTPMAP_ID");
    if (previous != None && previous == ReadPixmapProperty(display, root, "ESETROOT_PMAP_ID"))
        XKillClient(display, previous);
    XSync(display, False);
    trap.Forget();
    WritePixmapProperty(display, root, "_XROOTPMAP_ID", pixmap);
    WritePixmapProperty(display, root, "ESETROOT_PMAP_ID", pixmap);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    // Only a wallpaper that is fully in place is kept once we disconnect. The grab ends
    // with the connection, so the next setter finds this run over: releasing a client
    // that is still connected would only close it and keep its pixmap for ever.
    const bool placed = !trap.Failed(display);
    if (placed)
        XSetCloseDownMode(display, RetainPermanent);
    else
        XUngrabServer(display);
    connection.reset();
    return placed && !trap.Failed();
}

extern "C" int MosvSetX11Wallpaper(const unsigned char* bgr, int width, int height, int placement) {
    try {
        return SetX11Wallpaper({bgr, width, height}, static_cast<WallpaperPlacement>(placement));
    } catch (...) {
        return 0;
    }
}
