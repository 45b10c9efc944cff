// The settings program: one window that edits the settings both programs share.

#include <QApplication>
#include <QFont>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "Main.h"
#include "RunHandler.h"
#include "errorbox/ErrorBox.h"
#include "qt/ApplicationLook.h"
#include "qt/ErrorDialog.h"

int main(int argc, char* argv[]) {
    // Left ignored by whoever started the program, the kernel would reap the plug-in host
    // unseen, and the check of a plug-in would wait for it in vain.
    std::signal(SIGCHLD, SIG_DFL);
    QApplication application(argc, argv);
    ApplyApplicationLook();
    // The program draws its error boxes with its own Qt, so that they show even where the
    // error box's module is missing from its folder.
    SetErrorBoxPresenter(ShowErrorDialog);
    // The program's title, which the about box shows; it equals the window's caption.
    QApplication::setApplicationName(QStringLiteral("壁紙にもルミヴェクサ"));
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    QApplication::setFont(font);

    // A registry file that cannot be read leaves nothing to edit: say why and end.
    std::unique_ptr<TfrmMain> frmMain;
    RunHandler([&] { frmMain = std::make_unique<TfrmMain>(); });
    if (!frmMain) return EXIT_FAILURE;
    frmMain->show();
    return QApplication::exec();
}
