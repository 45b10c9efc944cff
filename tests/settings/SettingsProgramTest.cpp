#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "WindowFixture.h"
#include "XvfbServer.h"
#include "errorbox/ErrorBox.h"
#include "qt/ErrorDialog.h"

// After GoogleTest: Xlib's macros None and Bool would clash with it.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

/// The viewable top-level window titled `title`, or 0. A window that goes while it is
/// looked at is no error.
Window ViewableWindowTitled(Display* display, const std::string& title) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom type = 0;
        int format = 0;
        unsigned long length = 0, after = 0;
        unsigned char* text = nullptr;
        if (XGetWindowProperty(display, children[i], name, 0, 256, False, utf8, &type, &format, &length, &after, &text) ==
                Success &&
            text) {
            if (std::string(reinterpret_cast<const char*>(text), length) == title) found = children[i];
            XFree(text);
        }
    }
    if (children) XFree(children);
    return found;
}

/// What the window manager sends for the close box.
void AskToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

/// Starts `program` with its standard error going to `errors`; the environment is this
/// process's.
pid_t Start(const std::string& program, const std::string& errors) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Copied alone into a folder, without the error box's module, on a real X server: a
// registry file it cannot read is told in the program's own box, and the program ends
// once the box is closed, the file left as it was.
TEST(SettingsProgram, AloneInAFolderItShowsItsOwnBoxForAnUnreadableRegistryFileAndEnds) {
    TempConfigHome home;
    const std::string registry =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n\"Size\"=dword:00000008\n";
    home.WriteRegistry(registry);
    TempFolder folder;
    const std::string program = folder / "Mosv";
    std::filesystem::copy_file(MOSV_SETTINGS, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    XvfbServer server(640, 480);
    Display* display = XOpenDisplay(server.Name().c_str());
    ASSERT_TRUE(display);
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);

    pid_t pid = -1;
    {
        const ScopedEnvironment onServer("DISPLAY", server.Name().c_str()), noWayland("WAYLAND_DISPLAY", nullptr),
            xcb("QT_QPA_PLATFORM", "xcb");
        pid = Start(program, folder / "errors");
    }
    ASSERT_GT(pid, 0);
    Window box = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60); !box && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        box = ViewableWindowTitled(display, "エラー");
    }
    EXPECT_NE(box, 0u) << "no box";
    if (box) AskToClose(display, box);
    const int exitCode = ExitCodeWithin(pid, std::chrono::seconds(30));
    XSetErrorHandler(previous);
    XCloseDisplay(display);

    const std::string errors = FileText(folder / "errors");
    EXPECT_EQ(exitCode, 1) << errors;
    EXPECT_EQ(errors.find("レジストリ値"), std::string::npos) << "the text went to the box, not here: " << errors;
    EXPECT_EQ(home.ReadRegistry(), registry);
}

namespace {

class SettingsProgramBox : public SettingsWindowTest {};

}  // namespace

// The box as the program draws it: the error icon, the title "エラー", the text as it
// stands, a name that looks like markup included, and one OK button that closes it.
TEST_F(SettingsProgramBox, UpdateWithAMissingPictureShowsTheProgramsOwnBox) {
    SetErrorBoxPresenter(ShowErrorDialog);
    Open();
    Find<QLineEdit>("edtFileName")->setText("/no/<b>such</b>.bmp");
    std::string seen;
    WhenModalOpens([&](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        QAbstractButton* ok = box ? box->button(QMessageBox::Ok) : nullptr;
        if (!ok) {
            dialog.close();
            return;
        }
        seen = box->windowTitle().toStdString() + "|" + std::to_string(box->icon()) + "|" +
               std::to_string(box->buttons().size()) + "|" + std::to_string(box->textFormat()) + "|" +
               box->text().toStdString();
        ok->click();
    });
    Find<QPushButton>("bbnUpdate")->click();
    EXPECT_EQ(seen, "エラー|" + std::to_string(QMessageBox::Critical) + "|1|" + std::to_string(Qt::PlainText) +
                        "|ファイル/no/<b>such</b>.bmpがありません。");
    EXPECT_EQ(Stored("BmpFileName"), "<missing>");
}
