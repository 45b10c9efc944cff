#pragma once

#include <QDialog>
#include <cstdint>

#include "ui_UDlgRotateNum.h"

/// The distorted-square kind's multiplier dialog. It ends with OK only when its edit
/// holds an integer from 2 to 20; otherwise OK shows the range and the dialog stays.
class TfrmRotateNum final : public QDialog {
public:
    explicit TfrmRotateNum(QWidget* parent);

    void SetValue(std::int32_t Value);
    /// The edit's text as an integer; a text that is no integer raises EConvertError.
    std::int32_t GetValue() const;

private:
    void bbnOKClick();

    Ui::TfrmRotateNum ui;
};
