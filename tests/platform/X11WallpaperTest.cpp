/*
 * Sets wallpapers on a 64x48 Xvfb server and reads the root window back pixel by pixel. It also
 * checks that _XROOTPMAP_ID and ESETROOT_PMAP_ID name the same pixmap, and when a previous pixmap
 * is freed or kept. The fixture starts the server, points DISPLAY at it for SetX11Wallpaper, and
 * opens a connection of its own for inspection. Further tests cover a lost connection and a
 * missing DISPLAY.
 */
#include "wallpaper/X11Wallpaper.h"

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>

#include "RootWindow.h"
#include "TempFolder.h"
#include "XvfbServer.h"
#include "core/Bitmap.h"

namespace {

constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

// Blue holds the column, green the row: a screen pixel shows where it came from.
Bitmap Numbered(int width, int height) {
    // There are three bytes per pixel, in the order blue, green, red. The sizes used stay below
    // 256, so x and y fit in a byte.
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

// The result points into b's pixels, so b must outlive it. At each call, the temporary Bitmap
// lasts until the end of the full expression.
WallpaperPixels Pixels(const Bitmap& b) { return {b.ScanLine(0), b.Width(), b.Height()}; }

class X11Wallpaper : public ::testing::Test {
protected:
    // server_ is declared first, so it is built before display_ and connection_, which both use
    // its name.
    X11Wallpaper()
        : display_("DISPLAY", server_.Name().c_str()),
          connection_(XOpenDisplay(server_.Name().c_str())) {}
    ~X11Wallpaper() override {
        if (connection_) XCloseDisplay(connection_);
    }

    Window Root() const { return DefaultRootWindow(connection_); }

    XvfbServer server_{kScreenWidth, kScreenHeight};
    ScopedEnvironment display_;
    Display* connection_;
};

}  // namespace

// Lets GoogleTest print a Colour by its channels when an assertion fails.
void PrintTo(const Colour& c, std::ostream* os) {
    *os << "(b " << c.blue << ", g " << c.green << ", r " << c.red << ")";
}

namespace {

TEST_F(X11Wallpaper, RootShowsThePictureAsPlaced) {
    const Colour black{0, 0, 0};
    // Worked numbers for the cases. A 70-wide tile is cut at 64 columns, not wrapped. Stretching
    // 16x12 onto 64x48 scales by 4, so x / 4. Centring 70x50 shifts by (70-64)/2 = 3 and (50-48)/2
    // = 1.
    const struct {
        const char* name;
        int width, height;
        WallpaperPlacement placement;
        std::function<Colour(int, int)> expected;
    } cases[] = {
        {"tile repeated from the corner", 5, 3, WallpaperPlacement::Tiled,
         [](int x, int y) { return Colour{x % 5, y % 3, 200}; }},
        {"tile wider than the screen", 70, 7, WallpaperPlacement::Tiled,
         [](int x, int y) { return Colour{x, y % 7, 200}; }},
        {"centred on black", 10, 6, WallpaperPlacement::Centred,
         [=](int x, int y) {
             // Centring 10x6 on 64x48 starts at (64-10)/2 = 27 and (48-6)/2 = 21, and everything
             // outside the picture is black.
             const bool inside = x >= 27 && x < 37 && y >= 21 && y < 27;
             return inside ? Colour{x - 27, y - 21, 200} : black;
         }},
        {"centred, larger than the screen", 70, 50, WallpaperPlacement::Centred,
         [](int x, int y) { return Colour{x + 3, y + 1, 200}; }},
        {"stretched", 16, 12, WallpaperPlacement::Stretched,
         [](int x, int y) { return Colour{x / 4, y / 4, 200}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetX11Wallpaper(Pixels(Numbered(c.width, c.height)), c.placement));
        const std::vector<Colour> root = ReadRoot(connection_, kScreenWidth, kScreenHeight);
        ASSERT_EQ(root.size(), std::size_t{kScreenWidth * kScreenHeight});
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                ASSERT_EQ(root[y * kScreenWidth + x], c.expected(x, y)) << "at " << x << ", " << y;
        // After each run, both atoms name one and the same pixmap.
        const Pixmap current = RootPixmapProperty(connection_, "_XROOTPMAP_ID");
        EXPECT_NE(current, None);
        EXPECT_EQ(RootPixmapProperty(connection_, "ESETROOT_PMAP_ID"), current);
    }
}

// The first pixmap must survive after the setter returns, and the next run must free it once both
// atoms pointed to it.
TEST_F(X11Wallpaper, NextRunReleasesThePreviousPixmap) {
    ASSERT_TRUE(SetX11Wallpaper(Pixels(Numbered(4, 4)), WallpaperPlacement::Tiled));
    const Pixmap first = RootPixmapProperty(connection_, "_XROOTPMAP_ID");
    ASSERT_TRUE(PixmapExists(connection_, first)) << "the wallpaper must outlive the setter";

    ASSERT_TRUE(SetX11Wallpaper(Pixels(Numbered(3, 3)), WallpaperPlacement::Tiled));
    const Pixmap second = RootPixmapProperty(connection_, "_XROOTPMAP_ID");
    EXPECT_NE(second, first);
    EXPECT_TRUE(PixmapExists(connection_, second));
    EXPECT_FALSE(PixmapExists(connection_, first));
}

// Only _XROOTPMAP_ID names this pixmap, so the setter must not free it.
TEST_F(X11Wallpaper, LeavesAPixmapThatOnlyOneAtomNamesAlone) {
    // Some other program's live pixmap, not handed over through ESETROOT_PMAP_ID.
    const Pixmap foreign = XCreatePixmap(connection_, Root(), 2, 2, DefaultDepth(connection_, 0));
    XChangeProperty(connection_, Root(), XInternAtom(connection_, "_XROOTPMAP_ID", False), XA_PIXMAP,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&foreign), 1);
    XSync(connection_, False);

    ASSERT_TRUE(SetX11Wallpaper(Pixels(Numbered(4, 4)), WallpaperPlacement::Tiled));
    EXPECT_TRUE(PixmapExists(connection_, foreign));
}

// The server may drop the connection halfway (it goes away, or the previous owner named
// by both atoms turns out to be this very connection): the setter says false and the
// process lives on, instead of Xlib ending it with exit code 1.
TEST_F(X11Wallpaper, ALostConnectionIsAFailureNotTheEndOfTheProcess) {
    // Stale atoms that name the first resource of the next connection: its default GC.
    Display* earlier = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(earlier, nullptr);
    const XID firstResource = XGContextFromGC(DefaultGC(earlier, 0));
    const Pixmap marker = XCreatePixmap(earlier, Root(), 1, 1, DefaultDepth(earlier, 0));
    // Closing the earlier connection frees its resources. The loop waits until the server has
    // dropped them, so that the ID can be handed out again.
    XCloseDisplay(earlier);
    while (PixmapExists(connection_, marker)) usleep(1000);
    for (const char* atom : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        XChangeProperty(connection_, Root(), XInternAtom(connection_, atom, False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&firstResource), 1);
    XSync(connection_, False);

    const pid_t child = fork();
    // The setter runs in a child so that an Xlib exit would end only the child. 11 means it
    // returned false; 10 or 1 fails the test.
    if (child == 0) _exit(SetX11Wallpaper(Pixels(Numbered(4, 4)), WallpaperPlacement::Tiled) ? 10 : 11);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 11);
}

// With DISPLAY unset, the setter returns false.
TEST(X11WallpaperWithoutDisplay, Refuses) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const Bitmap picture(4, 4);
    EXPECT_FALSE(SetX11Wallpaper(Pixels(picture), WallpaperPlacement::Tiled));
}

}  // namespace
