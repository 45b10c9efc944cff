/*
 * Resizes each label with text at any depth under the form.
 */
#include "LabelFit.h"

#include <QLabel>

void FitLabelsToText(QWidget& form) {
    for (QLabel* label : form.findChildren<QLabel*>())
        if (!label->text().isEmpty()) label->adjustSize();
}
