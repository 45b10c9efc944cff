#include "qt/ApplicationLook.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

void ApplyApplicationLook() {
    // Owned by the application, so it lasts as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    QIcon icon;
    for (int side : {16, 32, 64, 128}) icon.addFile(QStringLiteral(":/icons/mosaiva-%1.png").arg(side));
    QApplication::setWindowIcon(icon);
}
