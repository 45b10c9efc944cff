#include "qt/ErrorDialog.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorDialog(const std::string& text) {
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), QString::fromStdString(text), QMessageBox::Ok);
    // Messages carry file names, which may look like markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
