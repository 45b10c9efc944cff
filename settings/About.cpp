/*
 * Builds the about box from its form at a fixed size; OK accepts it.
 */
#include "About.h"

#include <QStyle>

TAboutBox::TAboutBox() {
    ui.setupUi(this);
    setFixedSize(size());
    ui.Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    connect(ui.Button1, &QPushButton::clicked, this, &QDialog::accept);
}
