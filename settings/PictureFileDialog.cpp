#include "PictureFileDialog.h"

#include <QGridLayout>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

namespace {
constexpr int kPreviewSide = 160;
}  // namespace

PictureFileDialog::PictureFileDialog(QWidget* parent) : QFileDialog(parent), preview_(new QLabel(this)) {
    // The preview sits in the dialog's own layout, which only Qt's own dialog has.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({QStringLiteral("すべてのﾌｧｲﾙ (*.bmp *.jpg *.jpeg *.png)"), QStringLiteral("BitmapFile (*.bmp)"),
                    QStringLiteral("JpegFile (*.jpg *.jpeg)"), QStringLiteral("PNGFile(*.png)")});
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::ShowPreview);
}

// Reads the picture at preview size, so a large photo costs little to show. Only a
// regular file is read: opening a pipe would wait for a writer.
void PictureFileDialog::ShowPreview(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        preview_->setPixmap(QPixmap());
        return;
    }
    QImageReader reader(path);
    QSize size = reader.size();
    if (size.isValid()) {
        size.scale(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    const QImage image = reader.read();
    preview_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}
