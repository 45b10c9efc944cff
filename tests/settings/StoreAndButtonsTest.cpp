/*
 * Drives the settings window through its buttons and checks what reaches the stored settings and
 * which error boxes appear. Each test seeds the record with Store, opens a window with Open, edits
 * controls found by name, clicks a button, then reads values back with Stored and compares
 * recorder.boxes. Pictures are blank bitmaps written into a temporary folder, and plug-ins come
 * from test libraries. The slow-check tests show the window and inject keys and clicks from timers
 * that wait for the busy cursor, so the input arrives while a check runs.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "FaultyPlugins.h"
#include "PluginScript.h"
#include "StartedScripts.h"
#include "TempFolder.h"
#include "WindowFixture.h"
#include "core/Bitmap.h"
#include "errorbox/ErrorBox.h"
#include "pictures/BmpWriter.h"
#include "pluginhost/PluginSession.h"

namespace {

// Exact text of the box expected when a picture is too small for the chosen size; it is compared
// whole against recorder.boxes.
constexpr char kTooSmall[] = "元の画像が小さすぎます。\n(もっと大きな画像を設定してください)";

class StoreAndButtons : public SettingsWindowTest {
protected:
    // Writes a blank bitmap of the given size into the temporary folder, e.g. "48x48.bmp", and
    // returns its path; a second call with the same size rewrites the same file.
    std::string Picture(int width, int height) {
        const std::string path = pictures / (std::to_string(width) + "x" + std::to_string(height) + ".bmp");
        SaveBitmapFile(Bitmap(width, height), path);
        return path;
    }
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    void SetText(const char* edit, const std::string& text) {
        Find<QLineEdit>(edit)->setText(QString::fromStdString(text));
    }
    /// Opens the window on a record that names "before.so", in plug-in mode with `library`
    /// typed in, and forgets the boxes so far.
    TfrmMain& OpenInPlugInMode(const std::string& library) {
        // Cleared first so that boxes from an earlier loop pass do not count against this one.
        recorder.boxes.clear();
        Store([](TMosvReg& reg) {
            reg.ImageSource = isFolder;
            reg.ImageFolderName = "/";
            reg.DllFileName = "before.so";
        });
        // The plug-in radio button and library name change only the window; the record still names
        // before.so, which tests compare against when a store is refused.
        TfrmMain& window = Open();
        Find<QRadioButton>("rdbDLL")->click();
        SetText("edtDll", library);
        return window;
    }

    /// As OpenInPlugInMode, with the window shown and active, to take the user's input.
    TfrmMain& ShowInPlugInMode(const std::string& library) {
        TfrmMain& window = OpenInPlugInMode(library);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    /// Runs `action` once, as soon as a timer finds the check under way (the busy cursor).
    static std::unique_ptr<QTimer> OnceBusy(std::function<void()> action) {
        // The timer polls every 20 ms and stops itself on the first tick that sees an override
        // cursor, so action runs at most once; if no check ever sets the cursor, it never runs.
        // The caller must keep the returned timer alive, because the slot holds only a raw pointer
        // to it.
        auto ticker = std::make_unique<QTimer>();
        QObject::connect(ticker.get(), &QTimer::timeout, [ticker = ticker.get(), action = std::move(action)] {
            if (!QApplication::overrideCursor()) return;
            ticker->stop();
            action();
        });
        ticker->start(20);
        return ticker;
    }

    TempFolder pictures;
};

}  // namespace

// Every control is moved off its default before Update. The expected values show the mapping:
// combo index 7 is stored as UnitType 5 with TransType 1, and the plug-in name is stored unchecked
// because basic mode is selected.
TEST_F(StoreAndButtons, UpdateCopiesEveryControlIntoTheRecordAndWritesIt) {
    Store([](TMosvReg& reg) { reg.Rotate = 12; });
    Open();
    Find<QRadioButton>("rdbImageFolder")->click();
    SetText("edtImageFolder", pictures.Path());
    SetText("edtFileName", "");
    SetText("edtOutFile", "");
    SetText("edtDll", "unchecked in basic mode");
    Find<QComboBox>("cmbTransMethod")->setCurrentIndex(7);
    Find<QScrollBar>("srbSize")->setValue(33);
    Find<QScrollBar>("srbXY")->setValue(-5);
    Find<QCheckBox>("ckbShadeOff")->setChecked(true);
    // Folder mode on an existing folder passes the source check, so the emptied file names are
    // never examined and no box appears.
    Click("bbnUpdate");

    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(Stored("ImageSource"), "1");
    EXPECT_EQ(Stored("ImageFolderName"), pictures.Path());
    EXPECT_EQ(Stored("BmpFileName"), "") << "not looked at in folder mode";
    EXPECT_EQ(Stored("OutBmpFileName"), "");
    EXPECT_EQ(Stored("UnitType"), "5") << "no transform";
    EXPECT_EQ(Stored("Size"), "33");
    EXPECT_EQ(Stored("XY"), "-5");
    EXPECT_EQ(Stored("ShadeOff"), "1");
    EXPECT_EQ(Stored("Shuffle"), "0");
    EXPECT_EQ(Stored("TransType"), "1");
    EXPECT_EQ(Stored("DllFileName"), "unchecked in basic mode");
    EXPECT_EQ(Stored("Rotate"), "12") << "left to the value dialog";
}

// The record holds a Size of 5 and a reserved UnitType. A plain Update must write back what the
// controls fell back to, 8 and 0.
TEST_F(StoreAndButtons, StoringMendsWhatTheWindowCouldNotShow) {
    Store([](TMosvReg& reg) {
        reg.Size = 5;
        reg.UnitType = utReserved;
        reg.ImageSource = isFolder;
        reg.ImageFolderName = "/";
    });
    Open();
    Click("bbnUpdate");
    EXPECT_EQ(Stored("Size"), "8");
    EXPECT_EQ(Stored("UnitType"), "0");
}

TEST_F(StoreAndButtons, TextsThatAreNotUtf8SurviveAStoreByteForByte) {
    // Names as files copied from another system may carry them: Latin-1 and Shift-JIS.
    const std::string picture = pictures / "caf\xe9.bmp";
    SaveBitmapFile(Bitmap(48, 48), picture);
    const std::string folder = pictures / "\x8e\xca\x90\x5e";
    std::filesystem::create_directory(folder);
    Store([&](TMosvReg& reg) {
        reg.BmpFileName = picture;
        reg.ImageFolderName = folder;
        reg.OutBmpFileName = "tuile-\xff.bmp";
        reg.DllFileName = "/plugins/\x82\xa0.so";
    });
    // Snapshot taken before any window touches the file. Three Updates, in file, folder and file
    // mode, must leave it byte-for-byte the same, so no text may pass through a UTF-8 conversion.
    const std::string stored = home.ReadRegistry();
    TfrmMain& window = Open();
    Click("bbnUpdate");
    Find<QRadioButton>("rdbImageFolder")->click();
    Click("bbnUpdate");
    Find<QRadioButton>("rdbImageFile")->click();
    Click("bbnUpdate");
    EXPECT_TRUE(recorder.boxes.empty()) << "both the picture and the folder pass their checks";
    EXPECT_EQ(home.ReadRegistry(), stored);

    // A field the user changes is stored as it now reads; the others keep their bytes.
    SetText("edtOutFile", "tuile.bmp");
    // A dropped file's link carries its name's bytes.
    const std::string dropped = pictures / "\xe9t\xe9.bmp";
    SaveBitmapFile(Bitmap(48, 48), dropped);
    QMimeData files;
    // Excluding only "/", toPercentEncoding escapes every non-ASCII byte as %XX, so the URL
    // carries the name's raw bytes.
    files.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(dropped).toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    Click("bbnUpdate");
    // Destroying the window writes the record once more, so the values below are read after the
    // last write.
    Destroy();
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(Stored("OutBmpFileName"), "tuile.bmp");
    EXPECT_EQ(Stored("BmpFileName"), dropped);
    EXPECT_EQ(Stored("ImageFolderName"), folder);
    EXPECT_EQ(Stored("DllFileName"), "/plugins/\x82\xa0.so");
}

// The table shows the rule: the smallest allowed side is six times the Size, 48 for 8 and 384 for
// 64. One pixel short in width or height fails with a single kTooSmall box, and OutBmpFileName
// becomes after.bmp only when the check passes.
TEST_F(StoreAndButtons, APictureFileMustBeAtLeastOneAndAHalfCutsWideAndHigh) {
    const struct {
        int size;
        int width;
        int height;
        bool passes;
    } cases[] = {
        {8, 48, 48, true}, {8, 47, 48, false}, {8, 48, 47, false}, {64, 384, 384, true}, {64, 384, 383, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
        recorder.boxes.clear();
        // Reseeded on each pass because the previous pass may have stored after.bmp.
        Store([](TMosvReg& reg) { reg.OutBmpFileName = "before.bmp"; });
        Open();
        SetText("edtFileName", Picture(c.width, c.height));
        SetText("edtOutFile", "after.bmp");
        Find<QScrollBar>("srbSize")->setValue(c.size);
        Click("bbnUpdate");
        EXPECT_EQ(recorder.boxes, c.passes ? std::vector<std::string>{} : std::vector<std::string>{kTooSmall});
        EXPECT_EQ(Stored("OutBmpFileName"), c.passes ? "after.bmp" : "before.bmp");
        Destroy();
    }
}

// Each case fails the selected source's check before anything is written. The registry file must
// be unchanged and exactly one box must appear. A folder given as a file, or a file given as a
// folder, counts as missing, and an empty name gives the box without a name.
TEST_F(StoreAndButtons, AFailedSourceCheckShowsOneBoxAndStoresNothing) {
    std::filesystem::create_directory(pictures / "folder");
    std::ofstream(pictures / "notes.txt") << "no picture";
    const struct {
        const char* name;
        bool folderMode;
        std::string entry;
        std::string box;
    } cases[] = {
        {"missing file", false, pictures / "none.bmp", "ファイル" + (pictures / "none.bmp") + "がありません。"},
        {"empty file name", false, "", "ファイルがありません。"},
        {"folder as file", false, pictures / "folder", "ファイル" + (pictures / "folder") + "がありません。"},
        {"missing folder", true, pictures / "none", "フォルダ" + (pictures / "none") + "がありません。"},
        {"file as folder", true, pictures / "notes.txt", "フォルダ" + (pictures / "notes.txt") + "がありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.boxes.clear();
        Open();
        // Taken after Open, so only the Update under test is compared.
        const std::string before = home.ReadRegistry();
        if (c.folderMode) Find<QRadioButton>("rdbImageFolder")->click();
        SetText(c.folderMode ? "edtImageFolder" : "edtFileName", c.entry);
        Click("bbnUpdate");
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(home.ReadRegistry(), before);
        Destroy();
    }
}

// The file exists but is not a bitmap. The test requires only that the box mention the file name
// and leaves the rest of the wording open.
TEST_F(StoreAndButtons, APictureThatCannotBeReadShowsTheLoadersMessage) {
    const std::string notes = pictures / "notes.txt";
    std::ofstream(notes) << "no picture";
    Store([](TMosvReg& reg) { reg.OutBmpFileName = "before.bmp"; });
    Open();
    SetText("edtFileName", notes);
    SetText("edtOutFile", "after.bmp");
    Click("bbnUpdate");
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_NE(recorder.boxes[0].find("notes.txt"), std::string::npos) << recorder.boxes[0];
    EXPECT_EQ(Stored("OutBmpFileName"), "before.bmp");
}

// Of the three failures, the first two refuse the store and keep before.so with TransType 1. A
// marker answering 0 shows its box but still stores the library with TransType 2.
TEST_F(StoreAndButtons, APlugInThatIsNoPlugInStopsTheStoreAndAWrongMarkerOnlyWarns) {
    ScriptedPlugins plugins({.markers = {0}});
    const struct {
        const char* name;
        std::string library;
        std::string box;
        bool stored;
    } cases[] = {
        {"does not load", pictures / "none.so", "DLLの呼び出しに失敗しました。:7\nファイル[" + (pictures / "none.so") + "]",
         false},
        {"no marker", TestPluginPath("without_LumivexaDLL"), "関数が呼び出せませんでした。:8\n関数名[LumivexaDLL]", false},
        {"marker answers 0", TestPluginPath("scripted"), "このDLLは使えません。:13\nこのDLLは使えません。", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInPlugInMode(c.library);
        Click("bbnUpdate");
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(Stored("DllFileName"), c.stored ? c.library : "before.so");
        EXPECT_EQ(Stored("TransType"), c.stored ? "2" : "1");
        Destroy();
    }
}

// A null plugin is a file that does not load at all and must give the plain load-failure box.
TEST_F(StoreAndButtons, APlugInThatFaultsInTheMarkerCheckIsShownStoresNothingAndTheWindowGoesOn) {
    const std::string sound = TestPluginPath("scripted");
    for (const FaultyLibrary& library : FaultyLibraries(pictures / "pipe.so")) {
        const FaultyPlugin* plugin = library.plugin;
        // Libraries whose fault lies outside the marker check are skipped here.
        if (plugin && !plugin->markerMeetsIt) continue;
        SCOPED_TRACE(library.name);
        OpenInPlugInMode(library.path);
        {
            // An endless plug-in gets the short limit so that its check gives up. Either way, the
            // click must return in under half of kPluginTimeLimit.
            ScopedEnvironment limit(kPluginTimeLimitVariable, plugin && plugin->endless ? kShortTimeLimit : nullptr);
            const auto start = std::chrono::steady_clock::now();
            Click("bbnUpdate");
            EXPECT_LT(std::chrono::steady_clock::now() - start, kPluginTimeLimit / 2);
        }
        ASSERT_EQ(recorder.boxes.size(), 1u);
        if (plugin)
            EXPECT_TRUE(TellsFailure(recorder.boxes[0], *plugin, library.path)) << recorder.boxes[0];
        else
            EXPECT_EQ(recorder.boxes[0], "DLLの呼び出しに失敗しました。:7\nファイル[" + library.path + "]");
        EXPECT_EQ(Stored("DllFileName"), "before.so");
        // The plug-in host has been reaped: this process has no child left.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);

        // The window still answers: a sound plug-in is stored.
        recorder.boxes.clear();
        // The same window, after the failure, must still check and store a working plug-in without
        // any box.
        SetText("edtDll", sound);
        Click("bbnUpdate");
        EXPECT_TRUE(recorder.boxes.empty());
        EXPECT_EQ(Stored("DllFileName"), sound);
        Destroy();
    }
}

// The window goes on while a slow plug-in is checked; keys, accelerators and clicks made
// meanwhile do nothing, then or afterwards; the outcome is the check's as ever.
TEST_F(StoreAndButtons, WhileASlowPlugInIsCheckedTheWindowGoesOnAndWhatTheUserDoesIsDropped) {
    const std::string library = TestPluginPath("slow_marker");
    TfrmMain& window = ShowInPlugInMode(library);
    QWindow* screen = window.windowHandle();
    QLineEdit* edtOutFile = Find<QLineEdit>("edtOutFile");
    const QString outFile = edtOutFile->text();
    QPushButton* bbnExit = Find<QPushButton>("bbnExit");
    // Converted to window coordinates because the QTest calls below address the QWindow, not the
    // button.
    const QPoint onExit = bbnExit->mapTo(&window, bbnExit->rect().center());
    // Each of these inputs would act if it were delivered; the assertions after the check show
    // that none had an effect.
    const auto typeAndClickExit = [&] {
        edtOutFile->setFocus();
        QTest::keyClick(screen, Qt::Key_Q);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(screen, key);
        QTest::keyClick(screen, Qt::Key_X, Qt::AltModifier);
        QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, onExit);
    };

    int busyTicks = 0;
    QTimer ticker(&window);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        // Only the first tick that sees the wait cursor injects input; later busy ticks only
        // count, and a second one proves the loop kept running.
        if (cursor && cursor->shape() == Qt::WaitCursor && ++busyTicks == 1) typeAndClickExit();
    });
    ticker.start(20);
    std::vector<std::string> boxesShownBusyOrOffTheWindowThread;
    // Replaces the recorder's presenter for this test. A box raised while the override cursor is
    // still set, or from another thread, lands in the second list, which must stay empty.
    SetErrorBoxPresenter([&](const std::string& text) {
        recorder.boxes.push_back(text);
        if (QApplication::overrideCursor() || QThread::currentThread() != window.thread())
            boxesShownBusyOrOffTheWindowThread.push_back(text);
    });
    Click("bbnUpdate");
    // Flushes input still queued after the check, so anything that would act late does so before
    // the assertions.
    QApplication::processEvents();
    ticker.stop();

    EXPECT_GE(busyTicks, 2) << "the window's timer ran during the check";
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(window.isVisible()) << "neither Enter, Esc, Alt+X nor a click on Exit acted";
    EXPECT_EQ(edtOutFile->text(), outFile) << "the typed key reached no edit";
    EXPECT_EQ(recorder.boxes, std::vector<std::string>{"このDLLは使えません。:13\nこのDLLは使えません。"});
    EXPECT_TRUE(boxesShownBusyOrOffTheWindowThread.empty());
    EXPECT_EQ(Stored("DllFileName"), library);
    EXPECT_EQ(Stored("TransType"), "2");

    // The same keys and click act once the check is over.
    recorder.boxes.clear();
    // Repeating the same input after the check shows that the earlier input was dropped, not
    // merely delayed.
    edtOutFile->setFocus();
    QTest::keyClick(screen, Qt::Key_Q);
    EXPECT_EQ(edtOutFile->text(), outFile + "q");
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, onExit);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(recorder.boxes.empty());
}

// Pressed just before a slow check starts: accelerators click their buttons a moment
// later, and a scroll-bar arrow held with the mouse repeats on the bar's own timer.
// Neither acts in the check or after it; the store takes the values as the check began.
TEST_F(StoreAndButtons, WhatWasPressedAsASlowCheckStartsDoesNotActInIt) {
    // The generator writes this file when it is started; it must not exist at the end, because the
    // Execute pressed with Alt+E must not run.
    const std::string started = pictures / "started";
    ScopedEnvironment recordTo("MOSV_TEST_RECORD", started.c_str());
    const std::string library = TestPluginPath("slow_marker");
    TfrmMain& window = ShowInPlugInMode(library);
    QWindow* screen = window.windowHandle();
    QScrollBar* srbSize = Find<QScrollBar>("srbSize");
    const int before = srbSize->value();
    // Three pixels in from the right end at mid-height; the assertion after the press confirms
    // that this point raises the value by one.
    const QPoint raiseArrow = srbSize->mapTo(&window, QPoint(srbSize->width() - 3, srbSize->height() / 2));

    int sizeAsTheCheckBegan = -1;
    // At the first busy tick the size is read and the mouse released, so any later change could
    // only come from the arrow's repeat timer.
    const auto release = OnceBusy([&] {
        sizeAsTheCheckBegan = srbSize->value();
        QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, raiseArrow);
    });
    QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, raiseArrow);
    ASSERT_EQ(srbSize->value(), before + 1);
    // Update, then Execute and Shuffle while Update's click is still on its way.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_E, Qt::Key_S}) QTest::keyClick(screen, key, Qt::AltModifier);
    // Waits up to 10 s for the check's box, then lets another 800 ms pass for repeats that must
    // not happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.boxes.empty(); }, 10000));
    // Long enough for a held arrow to repeat several times.
    QTest::qWait(800);

    EXPECT_EQ(recorder.boxes, std::vector<std::string>{"このDLLは使えません。:13\nこのDLLは使えません。"}) << "one check";
    EXPECT_GE(sizeAsTheCheckBegan, before + 1);
    // The bar must still hold the value read as the check began, and the store must have written
    // that same value.
    EXPECT_EQ(srbSize->value(), sizeAsTheCheckBegan);
    EXPECT_EQ(Stored("Size"), std::to_string(sizeAsTheCheckBegan));
    EXPECT_FALSE(Find<QCheckBox>("ckbShuffle")->isChecked());
    EXPECT_EQ(Stored("Shuffle"), "0");
    EXPECT_FALSE(std::filesystem::exists(started)) << "the generator was not started";
}

// The press holds Exit down, Alt+A starts the check, and the release comes during it. Exit must
// come up without closing the window, and the next click must reach the edit it lands on.
TEST_F(StoreAndButtons, AButtonHeldAsASlowCheckStartsComesUpWithoutActing) {
    TfrmMain& window = ShowInPlugInMode(TestPluginPath("slow_marker"));
    QWindow* screen = window.windowHandle();
    QPushButton* bbnExit = Find<QPushButton>("bbnExit");
    const QPoint onExit = bbnExit->mapTo(&window, bbnExit->rect().center());
    const auto release = OnceBusy([&] { QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, onExit); });
    QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, onExit);
    ASSERT_TRUE(bbnExit->isDown());
    QTest::keyClick(screen, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.boxes.empty(); }, 10000));

    EXPECT_FALSE(bbnExit->isDown());
    EXPECT_TRUE(window.isVisible());
    // The next click goes where it is made.
    QLineEdit* edtOutFile = Find<QLineEdit>("edtOutFile");
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, edtOutFile->mapTo(&window, edtOutFile->rect().center()));
    EXPECT_TRUE(edtOutFile->hasFocus());
    EXPECT_TRUE(window.isVisible());
}

// No Store call precedes Open, so BmpFileName is absent until a store succeeds. OK on a missing
// picture keeps the window open and writes nothing; with a 48x48 picture it stores and hides the
// window.
TEST_F(StoreAndButtons, OKStoresAndClosesExceptAfterAFailedCheck) {
    TfrmMain& window = Open();
    window.show();
    SetText("edtFileName", pictures / "none.bmp");
    Click("bbnOK");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Stored("BmpFileName"), "<missing>");

    SetText("edtFileName", Picture(48, 48));
    Click("bbnOK");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Stored("BmpFileName"), pictures / "48x48.bmp");
}

// Destroy runs inside the loop. The record it writes still holds the empty name read at Open, not
// the path typed afterwards.
TEST_F(StoreAndButtons, ExitAndEscCloseWithoutStoring) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Exit");
        TfrmMain& window = Open();
        window.show();
        SetText("edtFileName", pictures / "none.bmp");
        if (escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &esc);
        } else
            Click("bbnExit");
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(recorder.boxes.empty());
        Destroy();
        EXPECT_EQ(Stored("BmpFileName"), "");
    }
}

TEST_F(StoreAndButtons, ExecuteStoresAndStartsTheGeneratorFromTheProgramsFolderWithoutArguments) {
    const std::string record = pictures / "started";
    ScopedEnvironment recordTo("MOSV_TEST_RECORD", record.c_str());
    Open();
    Find<QRadioButton>("rdbImageFolder")->click();
    SetText("edtImageFolder", pictures.Path());
    Click("bbnExecute");

    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(Stored("ImageFolderName"), pictures.Path());
    // /proc/self/exe resolves to the running test binary, so its folder is where the generator
    // must have been started.
    const std::string programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(WaitForFile(record), programFolder + "\n");
}

TEST_F(StoreAndButtons, HelpChecksNothingAndReportsAPageItCannotShow) {
    // The page lies beside the program; only this test puts it there.
    const std::string page = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Mosv.html";
    std::filesystem::remove(page);
    const std::string missing =
        "Mosv.html が見つかりません\n\nヘルプを見るためには実行ファイルのあるフォルダの中に\nMosv.html がなければいけません\n";
    const std::string cannotShow =
        page + " を表示できません\n\nこのページを開くプログラムが見つからないか、\nそのプログラムが失敗しました\n";
    TempFolder bin;
    // PATH names only a private folder, so xdg-open can resolve only to the script each case
    // writes there, and that script's exit code decides the outcome.
    ScopedEnvironment path("PATH", bin.Path().c_str());
    const struct {
        const char* name;
        bool page;
        const char* opener;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no page", false, "exit 0\n", {missing}},
        {"no opener", true, nullptr, {cannotShow}},
        {"nothing can show it", true, "exit 3\n", {cannotShow}},
        {"shown", true, "exit 0\n", {}},
    };
    Open();
    SetText("edtFileName", pictures / "none.bmp");
    // The cases share one window and run in order; the page written for "no opener" remains for
    // the later cases. The missing picture entered before the loop never produces a box, which
    // shows that Help runs no source check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.boxes.clear();
        if (c.page) std::ofstream(page) << "<html></html>";
        if (c.opener)
            WriteScript(bin / "xdg-open", c.opener);
        else
            std::filesystem::remove(bin / "xdg-open");
        Click("bbnHelp");
        EXPECT_EQ(recorder.boxes, c.boxes);
    }
    std::filesystem::remove(page);
    // The typed name never reached the record, so Help stored nothing either.
    EXPECT_EQ(Stored("BmpFileName"), "<missing>");
}

// QApplication::exec runs until something quits it. The zero-delay timer clicks Exit once the loop
// is running, and the guard clears ended and quits only if closing has not ended the loop within 5
// s.
TEST_F(StoreAndButtons, ClosingTheWindowEndsTheMessageLoop) {
    TfrmMain& window = Open();
    window.show();
    bool ended = true;
    QTimer::singleShot(0, [&] { Click("bbnExit"); });
    // Fires only when closing left the loop running; it goes with the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ended = false;
        QApplication::quit();
    });
    guard.start(5000);
    QApplication::exec();
    EXPECT_TRUE(ended);
}
