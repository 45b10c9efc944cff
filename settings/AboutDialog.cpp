/*
 * Fills a fresh about box with the record's texts and the application's icon, then runs it
 * modally.
 */
#include "AboutDialog.h"

#include <QApplication>

#include "About.h"

bool TAboutDialog::Execute() const {
    TAboutBox box;
    if (!Caption.empty()) box.setWindowTitle(QString::fromStdString(Caption));
    box.ui.Title->setText(Title.empty() ? QApplication::applicationName() : QString::fromStdString(Title));
    box.ui.Version->setText(QString::fromStdString("Version " + Version));
    // Year and holder follow the fixed prefix, parted by two spaces.
    box.ui.Copyright->setText(QString::fromStdString("Copyright (C) " + Year + "  " + Copyright));
    box.ui.Icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    return box.exec() == QDialog::Accepted;
}
