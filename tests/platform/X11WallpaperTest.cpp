#include "X11Wallpaper.h"

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <functional>

#include "TempFolder.h"
#include "XvfbServer.h"

namespace {

constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

struct Colour {
    int blue, green, red;
    bool operator==(const Colour&) const = default;
};

void PrintTo(const Colour& c, std::ostream* os) {
    *os << "(b " << c.blue << ", g " << c.green << ", r " << c.red << ")";
}

// Blue holds the column, green the row: a screen pixel shows where it came from.
Bitmap Numbered(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 200;
        }
    return b;
}

int serverErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++serverErrors;
    return 0;
}

class X11Wallpaper : public ::testing::Test {
protected:
    X11Wallpaper() : server_(kScreenWidth, kScreenHeight), display_("DISPLAY", server_.Name().c_str()) {
        connection_ = XOpenDisplay(server_.Name().c_str());
        previousHandler_ = XSetErrorHandler(CountError);
    }
    ~X11Wallpaper() override {
        XSetErrorHandler(previousHandler_);
        if (connection_) XCloseDisplay(connection_);
    }

    Window Root() const { return DefaultRootWindow(connection_); }

    std::function<Colour(int, int)> ReadRoot() {
        XImage* image = XGetImage(connection_, Root(), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        auto channel = [](unsigned long pixel, unsigned long mask) {
            return static_cast<int>((pixel & mask) >> std::countr_zero(mask));
        };
        std::vector<Colour> pixels;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                pixels.push_back({channel(p, image->blue_mask), channel(p, image->green_mask),
                                  channel(p, image->red_mask)});
            }
        XDestroyImage(image);
        return [pixels](int x, int y) { return pixels[y * kScreenWidth + x]; };
    }

    Pixmap Property(const char* name) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(connection_, Root(), XInternAtom(connection_, name, False), 0, 1, False,
                           XA_PIXMAP, &type, &format, &count, &after, &data);
        const Pixmap p = data && count == 1 ? *reinterpret_cast<unsigned long*>(data) : None;
        if (data) XFree(data);
        return p;
    }

    bool PixmapExists(Pixmap pixmap) {
        serverErrors = 0;
        Window root;
        int x, y;
        unsigned w, h, border, depth;
        XGetGeometry(connection_, pixmap, &root, &x, &y, &w, &h, &border, &depth);
        XSync(connection_, False);
        return serverErrors == 0;
    }

    XvfbServer server_;
    ScopedEnvironment display_;
    Display* connection_ = nullptr;
    XErrorHandler previousHandler_ = nullptr;
};

TEST_F(X11Wallpaper, RootShowsThePictureAsPlaced) {
    using Expect = std::function<Colour(int, int)>;
    const Colour black{0, 0, 0};
    struct Case {
        const char* name;
        int width, height;
        WallpaperPlacement placement;
        Expect expected;
    };
    const Case cases[] = {
        {"tile repeated from the corner", 5, 3, WallpaperPlacement::Tiled,
         [](int x, int y) { return Colour{x % 5, y % 3, 200}; }},
        {"tile wider than the screen", 70, 7, WallpaperPlacement::Tiled,
         [](int x, int y) { return Colour{x, y % 7, 200}; }},
        {"centred on black", 10, 6, WallpaperPlacement::Centred,
         [=](int x, int y) {
             const bool inside = x >= 27 && x < 37 && y >= 21 && y < 27;
             return inside ? Colour{x - 27, y - 21, 200} : black;
         }},
        {"centred, larger than the screen", 70, 50, WallpaperPlacement::Centred,
         [](int x, int y) { return Colour{x + 3, y + 1, 200}; }},
        {"stretched", 16, 12, WallpaperPlacement::Stretched,
         [](int x, int y) { return Colour{x / 4, y / 4, 200}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetX11Wallpaper(Numbered(c.width, c.height), c.placement));
        const auto root = ReadRoot();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                ASSERT_EQ(root(x, y), c.expected(x, y)) << "at " << x << ", " << y;
        const Pixmap current = Property("_XROOTPMAP_ID");
        EXPECT_NE(current, None);
        EXPECT_EQ(Property("ESETROOT_PMAP_ID"), current);
    }
}

TEST_F(X11Wallpaper, NextRunReleasesThePreviousPixmap) {
    ASSERT_TRUE(SetX11Wallpaper(Numbered(4, 4), WallpaperPlacement::Tiled));
    const Pixmap first = Property("_XROOTPMAP_ID");
    ASSERT_TRUE(PixmapExists(first)) << "the wallpaper must outlive the setter's connection";

    ASSERT_TRUE(SetX11Wallpaper(Numbered(3, 3), WallpaperPlacement::Tiled));
    const Pixmap second = Property("_XROOTPMAP_ID");
    EXPECT_NE(second, first);
    EXPECT_TRUE(PixmapExists(second));
    EXPECT_FALSE(PixmapExists(first));
}

TEST_F(X11Wallpaper, LeavesAPixmapThatOnlyOneAtomNamesAlone) {
    // Some other program's live pixmap, not handed over through ESETROOT_PMAP_ID.
    const Pixmap foreign = XCreatePixmap(connection_, Root(), 2, 2, DefaultDepth(connection_, 0));
    XChangeProperty(connection_, Root(), XInternAtom(connection_, "_XROOTPMAP_ID", False), XA_PIXMAP,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&foreign), 1);
    XSync(connection_, False);

    ASSERT_TRUE(SetX11Wallpaper(Numbered(4, 4), WallpaperPlacement::Tiled));
    EXPECT_TRUE(PixmapExists(foreign));
}

TEST(X11WallpaperWithoutDisplay, Refuses) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    EXPECT_FALSE(SetX11Wallpaper(Numbered(4, 4), WallpaperPlacement::Tiled));
}

}  // namespace
