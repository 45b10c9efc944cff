#include "ErrorBoxModule.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>

#include "ApplicationLook.h"

extern "C" int MosvShowErrorBox(const char* text, int shown) {
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    QApplication application(argc, argv);
    ApplyApplicationLook();
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), QString::fromUtf8(text), QMessageBox::Ok);
    // Messages carry file names, which may look like markup.
    box.setTextFormat(Qt::PlainText);
    // The first turn of the box's event loop comes after the box has been shown.
    QTimer::singleShot(0, [shown] {
        const char up = 1;
        // A caller that has stopped waiting for it leaves the box to the user all the same.
        [[maybe_unused]] const ssize_t written = write(shown, &up, 1);
        close(shown);
    });
    box.exec();
    return 1;
}
