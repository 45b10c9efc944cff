/*
 * Keeps the given bytes beside their Unicode rendering; an edit still equal to that rendering
 * returns them unchanged.
 */
#include "EditBytes.h"

#include <QLineEdit>

void EditBytes::Show(QLineEdit& edit, const std::string& bytes) {
    bytes_ = bytes;
    shown_ = QString::fromStdString(bytes);
    edit.setText(shown_);
}

std::string EditBytes::Bytes(const QLineEdit& edit) const {
    const QString text = edit.text();
    return text == shown_ ? bytes_ : text.toStdString();
}
