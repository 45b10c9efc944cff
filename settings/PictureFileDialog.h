#pragma once

#include <QFileDialog>

class QLabel;

/// The picture file dialog: an open dialog for one existing picture file that shows a
/// small preview of the selected file beside the list.
class PictureFileDialog final : public QFileDialog {
public:
    explicit PictureFileDialog(QWidget* parent);

private:
    void ShowPreview(const QString& path);

    QLabel* preview_;
};
