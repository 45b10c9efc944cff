// The settings program: one window that edits the settings both programs share.

#include <QApplication>
#include <QFont>

#include "Main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The program's title, which the about box shows; it equals the window's caption.
    QApplication::setApplicationName(QStringLiteral("壁紙にもルミヴェクサ"));
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    QApplication::setFont(font);

    TfrmMain frmMain;
    frmMain.show();
    return QApplication::exec();
}
