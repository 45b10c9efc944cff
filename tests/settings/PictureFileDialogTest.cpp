#include "PictureFileDialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <sys/stat.h>

#include "Bitmap.h"
#include "BmpWriter.h"
#include "TempFolder.h"

TEST(PictureFileDialog, ShowsTheSelectedPictureScaledBesideTheList) {
    TempFolder folder;
    SaveBitmapFile(Bitmap(320, 80), folder / "wide.bmp");
    PictureFileDialog dialog(nullptr);
    dialog.show();
    QLabel* preview = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && label->size() == QSize(160, 160)) preview = label;
    ASSERT_NE(preview, nullptr) << "no preview beside the list";

    emit dialog.currentChanged(QString::fromStdString(folder / "wide.bmp"));
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 40));
    emit dialog.currentChanged(QString::fromStdString(folder.Path()));
    EXPECT_TRUE(preview->pixmap().isNull()) << "a folder shows nothing";

    emit dialog.currentChanged(QString::fromStdString(folder / "wide.bmp"));
    ASSERT_EQ(mkfifo((folder / "pipe.bmp").c_str(), 0600), 0);
    emit dialog.currentChanged(QString::fromStdString(folder / "pipe.bmp"));
    EXPECT_TRUE(preview->pixmap().isNull()) << "a pipe is no picture to wait for";
}
