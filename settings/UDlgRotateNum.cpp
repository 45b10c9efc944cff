/*
 * Backs the multiplier dialog. SetValue fills the edit and GetValue parses it. OK accepts only
 * after the parsed value passes the bounds below, while Cancel rejects with no check. The OK
 * handler runs through RunHandler, so no exception from it reaches Qt's event loop.
 */
#include "UDlgRotateNum.h"

#include <QStyle>
#include <string>

#include "LabelFit.h"
#include "RunHandler.h"
#include "StandardLibrary.h"
#include "core/Exceptions.h"
#include "core/IntegerText.h"

namespace {
constexpr std::int32_t kLowest = 2;
constexpr std::int32_t kHighest = 20;
}  // namespace

TfrmRotateNum::TfrmRotateNum(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    FitLabelsToText(*this);
    ui.bbnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.bbnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui.bbnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { bbnOKClick(); }); });
    connect(ui.bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRotateNum::SetValue(std::int32_t Value) { ui.edtVal->setText(QString::number(Value)); }

std::int32_t TfrmRotateNum::GetValue() const { return StrToInt(ui.edtVal->text().toStdString()); }

void TfrmRotateNum::bbnOKClick() {
    // It starts false, so a text that is no integer (its EConvertError is caught) takes the same
    // path as an out-of-range one: "abc" and "21" both show the range message and leave the dialog
    // open.
    bool inRange = false;
    try {
        const std::int32_t value = GetValue();
        inRange = value >= kLowest && value <= kHighest;
    } catch (const EConvertError&) {
    }
    if (!inRange) {
        // Built from the two constants, so the message always names the bounds that are actually
        // checked.
        ShowErrorMessage("歪四角の変換値は" + std::to_string(kLowest) + "～" + std::to_string(kHighest) +
                         "の整数を指定して下さい。");
        return;
    }
    accept();
}
