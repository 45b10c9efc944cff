#include "qt/ErrorBoxModule.h"

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cerrno>

#include "qt/ApplicationLook.h"
#include "qt/ErrorDialog.h"

extern "C" int MosvShowErrorBox(const char* text, int shown) {
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    QApplication application(argc, argv);
    ApplyApplicationLook();
    // The first turn of the box's event loop comes after the box has been shown.
    QTimer::singleShot(0, [shown] {
        const char up = 1;
        // A caller that has stopped waiting for it leaves the box to the user all the same.
        [[maybe_unused]] const ssize_t written = write(shown, &up, 1);
        close(shown);
    });
    ShowErrorDialog(text);
    return 1;
}
