/*
 * Tests the settings window against the stored record through its named controls. It covers how
 * the record fills the controls, how the size edit and bars follow each other and the keys, which
 * controls each mode enables, how drops and browse dialogs fill the edits, and what destruction
 * writes back. Each test prepares the record with Store or home, opens the window and drives it.
 * Values that reach the registry are read with Stored only after Destroy. Tests with several
 * records destroy the window after each round, so the next Open reads the newly stored record.
 */
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "TempFolder.h"

#include "WindowFixture.h"

namespace {

QString Text(QLineEdit* edit) { return edit->text(); }

}  // namespace

using SettingsWindow = SettingsWindowTest;

TEST_F(SettingsWindow, FillsEveryControlFromTheStoredRecord) {
    Store([](TMosvReg& reg) {
        reg.ImageSource = isFolder;
        reg.BmpFileName = "/pictures/sea.jpg";
        reg.ImageFolderName = "/pictures";
        reg.OutBmpFileName = "";
        reg.Size = 20;
        reg.XY = -3;
        reg.UnitType = utShikaku;
        reg.Shuffle = true;
        reg.Brightness = true;
        reg.TransType = ttDll;
        reg.DllFileName = "libfold.so";
    });
    Open();
    EXPECT_TRUE(Find<QRadioButton>("rdbImageFolder")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("rdbImageFile")->isChecked());
    EXPECT_EQ(Text(Find<QLineEdit>("edtFileName")), "/pictures/sea.jpg");
    EXPECT_EQ(Text(Find<QLineEdit>("edtImageFolder")), "/pictures");
    EXPECT_EQ(Text(Find<QLineEdit>("edtOutFile")), "");
    EXPECT_EQ(Text(Find<QLineEdit>("edtSize")), "20");
    EXPECT_EQ(Find<QScrollBar>("srbSize")->value(), 20);
    EXPECT_EQ(Find<QScrollBar>("srbXY")->value(), -3);
    // utShikaku shows as this combo entry.
    EXPECT_EQ(Find<QComboBox>("cmbTransMethod")->currentText(), "長方形");
    EXPECT_TRUE(Find<QCheckBox>("ckbShuffle")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("ckbShadeOff")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("ckbBrightness")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("rdbDLL")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("rdbBasic")->isChecked());
    EXPECT_EQ(Text(Find<QLineEdit>("edtDll")), "libfold.so");
}

// The size bar spans 8 to 64 and the aspect bar -5 to 5, as the key test shows. A size of 100
// clamps bar and edit to 64, an aspect of 9 shows as 5, utReserved selects no entry (index -1),
// and only index 5 enables bbnDetail.
TEST_F(SettingsWindow, StoredValuesOutsideTheControlsRangesShowAsTheControlsTakeThem) {
    const struct {
        const char* name;
        std::int32_t size;
        std::int32_t xy;
        TUnitType kind;
        const char* sizeShown;
        int sizeBar;
        int xyBar;
        int item;
        bool detail;
    } cases[] = {
        {"size above the bar", 100, 0, utSankaku, "64", 64, 0, 0, false},
        // The bar does not move from its start, so the edit keeps the stored number.
        {"size below the bar", 5, 0, utSankaku, "5", 8, 0, 0, false},
        {"aspect beyond the bar", 8, 9, utSankaku, "8", 8, 5, 0, false},
        {"reserved kind: no entry", 8, 0, utReserved, "8", 8, 0, -1, false},
        {"distorted square", 8, 0, utRotateCompress, "8", 8, 0, 5, true},
    };
    // Destroy ends each round, so the next Open reads the record stored for the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store([&](TMosvReg& reg) {
            reg.Size = c.size;
            reg.XY = c.xy;
            reg.UnitType = c.kind;
        });
        Open();
        EXPECT_EQ(Text(Find<QLineEdit>("edtSize")), c.sizeShown);
        EXPECT_EQ(Find<QScrollBar>("srbSize")->value(), c.sizeBar);
        EXPECT_EQ(Find<QScrollBar>("srbXY")->value(), c.xyBar);
        EXPECT_EQ(Find<QComboBox>("cmbTransMethod")->currentIndex(), c.item);
        EXPECT_EQ(Find<QPushButton>("bbnDetail")->isEnabled(), c.detail);
        Destroy();
    }
}

// The stored values are strings here. On writing, Size 5 stays 5, Rotate 40 becomes 2, and values
// absent from the file come out as defaults. Neither the typed "edited.bmp" nor the checked box is
// written.
TEST_F(SettingsWindow, DestroyingWritesTheRecordAsReadNotTheEditedControls) {
    home.WriteRegistry(
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n\"Size\"=\"5\"\n\"Rotate\"=\"40\"\n");
    Open();
    Find<QLineEdit>("edtOutFile")->setText("edited.bmp");
    Find<QCheckBox>("ckbShuffle")->setChecked(true);
    Destroy();
    EXPECT_EQ(Stored("Size"), "5");
    EXPECT_EQ(Stored("Rotate"), "2");
    EXPECT_EQ(Stored("OutBmpFileName"), "_mosvn.bmp");
    EXPECT_EQ(Stored("Shuffle"), "0");
    EXPECT_EQ(Stored("ImageSource"), "0");
}

TEST_F(SettingsWindow, ModeButtonsEnableTheirOwnControlsOnly) {
    Open();
    auto* edtFileName = Find<QLineEdit>("edtFileName");
    auto* bbnBrows = Find<QPushButton>("bbnBrows");
    auto* edtImageFolder = Find<QLineEdit>("edtImageFolder");
    auto* bbnImageFolder = Find<QPushButton>("bbnImageFolder");
    auto* cmbTransMethod = Find<QComboBox>("cmbTransMethod");
    auto* edtDll = Find<QLineEdit>("edtDll");
    auto* bbnDll = Find<QPushButton>("bbnDll");
    auto* bbnDetail = Find<QPushButton>("bbnDetail");

    EXPECT_TRUE(edtFileName->isEnabled() && bbnBrows->isEnabled());
    EXPECT_FALSE(edtImageFolder->isEnabled() || bbnImageFolder->isEnabled());
    EXPECT_TRUE(cmbTransMethod->isEnabled());
    EXPECT_FALSE(edtDll->isEnabled() || bbnDll->isEnabled());

    Find<QRadioButton>("rdbImageFolder")->click();
    EXPECT_FALSE(Find<QRadioButton>("rdbImageFile")->isChecked());
    EXPECT_FALSE(edtFileName->isEnabled() || bbnBrows->isEnabled());
    EXPECT_TRUE(edtImageFolder->isEnabled() && bbnImageFolder->isEnabled());
    Find<QRadioButton>("rdbImageFile")->click();
    EXPECT_TRUE(edtFileName->isEnabled() && bbnBrows->isEnabled());
    EXPECT_FALSE(edtImageFolder->isEnabled() || bbnImageFolder->isEnabled());

    cmbTransMethod->setCurrentIndex(5);
    EXPECT_TRUE(bbnDetail->isEnabled()) << "the distorted square has its value dialog";
    Find<QRadioButton>("rdbDLL")->click();
    EXPECT_FALSE(Find<QRadioButton>("rdbBasic")->isChecked());
    EXPECT_TRUE(edtDll->isEnabled() && bbnDll->isEnabled());
    EXPECT_FALSE(cmbTransMethod->isEnabled());
    EXPECT_TRUE(bbnDetail->isEnabled()) << "follows the combo alone";
    Find<QRadioButton>("rdbBasic")->click();
    EXPECT_TRUE(cmbTransMethod->isEnabled());
    EXPECT_FALSE(edtDll->isEnabled() || bbnDll->isEnabled());
    // Index 6 has no value dialog, so bbnDetail goes off.
    cmbTransMethod->setCurrentIndex(6);
    EXPECT_FALSE(bbnDetail->isEnabled());
}

TEST_F(SettingsWindow, TheSizeEditReachesTheBarWhenItLosesTheFocus) {
    Open();
    auto* edtSize = Find<QLineEdit>("edtSize");
    auto* srbSize = Find<QScrollBar>("srbSize");
    const auto leave = [&](Qt::FocusReason reason) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(edtSize, &focusOut);
    };
    // Applied on leaving the edit: -3 and 7 clamp to 8, 99 to 64, and the edit is rewritten with
    // the clamped number. " 9" sets 9 and shows "9". Letters, empty text and a trailing space are
    // left as typed, the bar keeps its last value 9, and no message appears.
    const struct {
        const char* typed;
        const char* shown;
        int bar;
    } cases[] = {
        {"20", "20", 20}, {"-3", "8", 8}, {"99", "64", 64}, {"7", "8", 8}, {" 9", "9", 9},
        {"ab", "ab", 9},  {"", "", 9},    {"9 ", "9 ", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edtSize->setText(c.typed);
        leave(Qt::TabFocusReason);
        EXPECT_EQ(Text(edtSize), c.shown);
        EXPECT_EQ(srbSize->value(), c.bar);
    }
    EXPECT_TRUE(recorder.boxes.empty());

    // Focus lost to another window leaves "30" unapplied. Moving the bar to 40 then rewrites the
    // edit.
    edtSize->setText("30");
    leave(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(srbSize->value(), 9) << "another window taking the focus ends no entry";
    srbSize->setValue(40);
    EXPECT_EQ(Text(edtSize), "40");
}

// Up lowers a bar's value and Down raises it, as PageUp and PageDown do.
TEST_F(SettingsWindow, LeftAndUpLowerABarRightAndDownRaiseItAndTheOtherKeysStayAsTheyWere) {
    // Starting from 18, the size bar steps by 1 and pages by 4 (18 to 14 or 22). The aspect bar at
    // 0 moves by 1 for both.
    Store([](TMosvReg& reg) {
        reg.Size = 18;
        reg.XY = 0;
    });
    Open();
    const struct {
        const char* bar;
        Qt::Key key;
        int after;
    } cases[] = {
        {"srbSize", Qt::Key_Left, 17},   {"srbSize", Qt::Key_Up, 17},     {"srbSize", Qt::Key_Right, 19},
        {"srbSize", Qt::Key_Down, 19},   {"srbSize", Qt::Key_PageUp, 14}, {"srbSize", Qt::Key_PageDown, 22},
        {"srbSize", Qt::Key_Home, 8},    {"srbSize", Qt::Key_End, 64},    {"srbXY", Qt::Key_Left, -1},
        {"srbXY", Qt::Key_Up, -1},       {"srbXY", Qt::Key_Right, 1},     {"srbXY", Qt::Key_Down, 1},
        {"srbXY", Qt::Key_PageUp, -1},   {"srbXY", Qt::Key_PageDown, 1},  {"srbXY", Qt::Key_Home, -5},
        {"srbXY", Qt::Key_End, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bar) + " " + QKeySequence(c.key).toString().toStdString());
        auto* bar = Find<QScrollBar>(c.bar);
        const int before = bar->value();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        EXPECT_EQ(bar->value(), c.after);
        if (bar->objectName() == "srbSize") {
            EXPECT_EQ(Text(Find<QLineEdit>("edtSize")), QString::number(c.after)) << "the edit follows the bar";
        }
        // Restored so each case starts from 18 and 0.
        bar->setValue(before);
    }
}

TEST_F(SettingsWindow, ADropPutsTheFirstFileIntoTheFileEditAndKeepsTheMode) {
    Store([](TMosvReg& reg) { reg.ImageSource = isFolder; });
    TfrmMain& window = Open();
    QMimeData files;
    // The web link is skipped, so the first local file is the one that lands.
    files.setUrls({QUrl("https://example.org/web.jpg"), QUrl::fromLocalFile("/pictures/first.jpg"), QUrl::fromLocalFile("/pictures/second.png"),
                   QUrl::fromLocalFile("/pictures/third.bmp")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);

    EXPECT_EQ(Text(Find<QLineEdit>("edtFileName")), "/pictures/first.jpg");
    // Folder mode is kept, so the filled edit stays disabled.
    EXPECT_FALSE(Find<QLineEdit>("edtFileName")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("rdbImageFolder")->isChecked());

    QMimeData link;
    link.setUrls({QUrl("https://example.org/web.jpg")});
    QDragEnterEvent linkEnter(QPoint(10, 10), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted, so the event is ignored first. Only the window's own accept can
    // then make isAccepted true.
    linkEnter.ignore();
    QApplication::sendEvent(&window, &linkEnter);
    EXPECT_FALSE(linkEnter.isAccepted()) << "a link to no file is no file to drop";
}

// As a file manager drops: through the window, to the control under the point, with the
// links offered as text too, which a text box would splice into its text.
TEST_F(SettingsWindow, FilesDroppedAnywhereOnTheWindowNameThePictureFileAndNothingElse) {
    TfrmMain& window = Open();
    // Shown and sent to the QWindow, so Qt routes each event to the widget under the point, as a
    // real drop does.
    window.show();
    QWindow* screen = window.windowHandle();
    const QList<QUrl> first{QUrl::fromLocalFile("/pictures/first.jpg")};
    const QList<QUrl> two{first[0], QUrl::fromLocalFile("/pictures/second.png")};
    const QPoint blank(330, 300);
    // The blank point must lie over no child, so that case reaches the window itself.
    ASSERT_EQ(window.childAt(blank), nullptr);
    const struct {
        const char* onto;
        QList<QUrl> files;
    } cases[] = {
        {"edtFileName", first}, {"edtFileName", two}, {"edtOutFile", first},
        {"edtOutFile", two},    {nullptr, first},     {nullptr, two},
    };
    const QList<QLineEdit*> edits = window.findChildren<QLineEdit*>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.onto ? c.onto : "blank part") + ", " + std::to_string(c.files.size()) + " file(s)");
        Find<QLineEdit>("edtFileName")->setText("before.jpg");
        QStringList texts;
        // Every edit's text is kept, so the drop can be shown to change edtFileName alone.
        for (QLineEdit* edit : edits) texts << edit->text();
        QWidget* target = c.onto ? Find<QWidget>(c.onto) : nullptr;
        const QPoint at = target ? target->mapTo(&window, target->rect().center()) : blank;
        QMimeData data;
        data.setUrls(c.files);
        QStringList links;
        for (const QUrl& file : c.files) links << file.toString();
        // The links are offered as text too. The window must take the drop before an edit under
        // the point splices that text in.
        data.setText(links.join('\n'));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen, &drop);

        // Only the first of two files lands, whatever edit lay under the point.
        EXPECT_EQ(Text(Find<QLineEdit>("edtFileName")).toStdString(), "/pictures/first.jpg");
        for (qsizetype i = 0; i < edits.size(); ++i) {
            if (edits[i]->objectName() == "edtFileName") continue;
            EXPECT_EQ(edits[i]->text().toStdString(), texts[i].toStdString()) << edits[i]->objectName().toStdString();
        }
    }
}

TEST_F(SettingsWindow, ABarWithTheKeyboardFocusIsDrawnAsSuch) {
    TfrmMain& window = Open();
    window.show();
    // The window must be active for a bar to hold the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const char* name : {"srbXY", "srbSize"}) {
        SCOPED_TRACE(name);
        auto* bar = Find<QScrollBar>(name);
        // edtOutFile takes the focus first, so the first grab shows the bar unfocused.
        Find<QLineEdit>("edtOutFile")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = bar->grab().toImage();
        bar->setFocus(Qt::ShortcutFocusReason);
        ASSERT_TRUE(bar->hasFocus());
        EXPECT_NE(bar->grab().toImage(), unfocused);
    }
}

// Each browse button opens its dialog twice. The rejected dialog must leave "before" in the edit,
// and the accepted one fills in the chosen path. The name filters are checked where the case lists
// some; the folder case expects none.
TEST_F(SettingsWindow, BrowseButtonsFillTheirEditOnlyWhenConfirmed) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "pictures");
    std::ofstream(folder / "sea.png") << "png";
    std::ofstream(folder / "fold.so") << "so";
    const struct {
        const char* mode;
        const char* button;
        const char* edit;
        std::string chosen;
        QStringList filters;
    } cases[] = {
        {"rdbImageFile", "bbnBrows", "edtFileName", folder / "sea.png",
         {"すべてのﾌｧｲﾙ (*.bmp *.jpg *.jpeg *.png)", "BitmapFile (*.bmp)", "JpegFile (*.jpg *.jpeg)", "PNGFile(*.png)"}},
        {"rdbDLL", "bbnDll", "edtDll", folder / "fold.so", {"DLLﾌｧｲﾙ(*.so)"}},
        {"rdbImageFolder", "bbnImageFolder", "edtImageFolder", folder / "pictures", {}},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Find<QRadioButton>(c.mode)->click();
        auto* edit = Find<QLineEdit>(c.edit);
        edit->setText("before");
        // Set before each click, because the click runs the dialog modally and returns only after
        // the hook closes it.
        WhenModalOpens([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
        Find<QPushButton>(c.button)->click();
        EXPECT_EQ(Text(edit), "before");

        QStringList filters;
        WhenModalOpens([&](QWidget& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            // Filters are read only where the case lists some, so the folder case keeps its empty
            // list and matches {}.
            if (!c.filters.isEmpty()) filters = files.nameFilters();
            files.selectFile(QString::fromStdString(c.chosen));
            static_cast<QDialog&>(files).accept();
        });
        Find<QPushButton>(c.button)->click();
        EXPECT_EQ(Text(edit).toStdString(), c.chosen);
        EXPECT_EQ(filters, c.filters);
    }
}
