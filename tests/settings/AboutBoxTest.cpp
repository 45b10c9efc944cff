#include "AboutDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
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
};

Shown ShowAndClose(const TAboutDialog& about, bool withOK, bool* result) {
    Shown shown;
    WhenModalOpens([&](QWidget& box) {
        shown = {box.windowTitle(), box.findChild<QLabel*>("Title")->text(), box.findChild<QLabel*>("Version")->text(),
                 box.findChild<QLabel*>("Copyright")->text()};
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
    EXPECT_EQ(shown.copyright, "Copyright (C) 2025-2026  Ruv");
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
    EXPECT_EQ(shown.version, "Version ");
    EXPECT_EQ(shown.copyright, "Copyright (C)   ");
}
