/*
 * Tests the picture file dialog's preview label and the Japanese texts of its Qt-made controls.
 * The preview is driven by emitting currentChanged directly, with a bitmap, a folder and a named
 * pipe from a temporary folder.
 */
#include "PictureFileDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

#include "TempFolder.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"

TEST(PictureFileDialog, ShowsTheSelectedPictureScaledBesideTheList) {
    TempFolder folder;
    SaveBitmapFile(Bitmap(320, 80), folder / "wide.bmp");
    PictureFileDialog dialog(nullptr);
    dialog.show();
    QLabel* preview = nullptr;
    // The preview has no name to look for, so it is taken to be the visible label sized 160 by
    // 160.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && label->size() == QSize(160, 160)) preview = label;
    ASSERT_NE(preview, nullptr) << "no preview beside the list";

    emit dialog.currentChanged(QString::fromStdString(folder / "wide.bmp"));
    // A 320 by 80 picture fitted into 160 by 160 keeps its 4:1 ratio, which gives 160 by 40.
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 40));
    emit dialog.currentChanged(QString::fromStdString(folder.Path()));
    EXPECT_TRUE(preview->pixmap().isNull()) << "a folder shows nothing";

    // A picture is shown first, so the empty preview after the pipe proves that the preview was
    // cleared.
    emit dialog.currentChanged(QString::fromStdString(folder / "wide.bmp"));
    // Opening a FIFO for reading blocks until a writer comes, so the pipe must be left unread for
    // the test to finish.
    ASSERT_EQ(mkfifo((folder / "pipe.bmp").c_str(), 0600), 0);
    emit dialog.currentChanged(QString::fromStdString(folder / "pipe.bmp"));
    EXPECT_TRUE(preview->pixmap().isNull()) << "a pipe is no picture to wait for";
}

// The dialog's own labels and buttons come from Qt, which the program gives Japanese texts.
TEST(PictureFileDialog, SpeaksJapanese) {
    PictureFileDialog dialog(nullptr);
    const struct {
        const char* label;
        const char* text;
    } labels[] = {{"lookInLabel", "アドレス:"}, {"fileNameLabel", "ファイル名(&N):"}, {"fileTypeLabel", "ファイルの種類:"}};
    // These object names are the ones QFileDialog gives its own labels.
    for (const auto& l : labels) {
        const auto* label = dialog.findChild<QLabel*>(l.label);
        ASSERT_NE(label, nullptr) << l.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), "開く(&O)");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "キャンセル");
}
