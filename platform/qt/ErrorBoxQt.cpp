#include "ErrorBoxModule.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "ApplicationLook.h"

namespace {

void ShowBox(const char* text) {
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), QString::fromUtf8(text), QMessageBox::Ok);
    // Messages carry file names, which may look like markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

extern "C" int MosvShowErrorBox(const char* text) {
    if (QApplication::instance()) {
        ShowBox(text);
        return 1;
    }
    // A program without an application object of its own shows the box from a child
    // process: Qt ends a process whose display it cannot open, and then only the child
    // ends and the caller still has the text to report another way.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        // The box goes with the program that shows it, and a failing Qt leaves no core file.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const rlimit noCoreFile{0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr};
        {
            QApplication application(argc, argv);
            ApplyApplicationLook();
            ShowBox(text);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
