/*
 * Checks the about dialog's caption, labels, icon and result. ShowAndClose opens the dialog
 * modally, reads every shown value from inside the modal hook and then closes it. The first test
 * leaves caption and title empty and expects the dialog's own caption and the application's name.
 * The second gives both and ends with the close box, which makes Execute give false.
 */
#include "AboutDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "WindowFixture.h"

namespace {

struct Shown {
    QString caption;
    QString title;
    QString version;
    QString copyright;
    QImage icon;
};

// The hook runs while the box is open, so every value is read there before Execute returns. withOK
// picks between clicking Button1 and a plain close.
Shown ShowAndClose(const TAboutDialog& about, bool withOK, bool* result) {
    Shown shown;
    WhenModalOpens([&](QWidget& box) {
        shown = {box.windowTitle(), box.findChild<QLabel*>("Title")->text(), box.findChild<QLabel*>("Version")->text(),
                 box.findChild<QLabel*>("Copyright")->text(), box.findChild<QLabel*>("Icon")->pixmap().toImage()};
        if (withOK)
            box.findChild<QPushButton*>("Button1")->click();
        else
            box.close();
    });
    *result = about.Execute();
    return shown;
}

}  // namespace

TEST(AboutBox, ShowsItsOwnCaptionAndTheApplicationsTitleWhenThoseAreEmpty) {
    TAboutDialog about;
    about.Version = "0.11.0";
    about.Year = "2025-2026";
    about.Copyright = "Ruv";
    bool result = false;
    const Shown shown = ShowAndClose(about, true, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(shown.caption, "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(shown.title, "壁紙にもルミヴェクサ");
    EXPECT_EQ(shown.version, "Version 0.11.0");
    // Two spaces separate the year from the holder; the second test shows the fixed words still
    // present when both are empty.
    EXPECT_EQ(shown.copyright, "Copyright (C) 2025-2026  Ruv");
    // The application's own kaleidoscope, as the program sets it.
    const QImage drawn(QStringLiteral(":/icons/mosaiva-32.png"));
    ASSERT_FALSE(drawn.isNull());
    // Both images are brought to one format first, because a pixmap's round trip may change the
    // format while keeping the pixels.
    constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;
    EXPECT_EQ(shown.icon.convertToFormat(kFormat), drawn.convertToFormat(kFormat));
}

TEST(AboutBox, ShowsTheGivenCaptionAndTitleAndTheCloseBoxGivesFalse) {
    TAboutDialog about;
    about.Caption = "About";
    about.Title = "Another title";
    bool result = true;
    const Shown shown = ShowAndClose(about, false, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(shown.caption, "About");
    EXPECT_EQ(shown.title, "Another title");
    // Empty fields still leave the fixed words and spaces around them.
    EXPECT_EQ(shown.version, "Version ");
    EXPECT_EQ(shown.copyright, "Copyright (C)   ");
}
