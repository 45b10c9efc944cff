#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "WindowFixture.h"
#include "registry/RegistryKey.h"

namespace {

class WindowStore : public SettingsWindowTest {
protected:
    /// The settings a window can store without a complaint: folder mode on "/".
    void StoreFolderMode() {
        Store([](TMosvReg& reg) {
            reg.ImageSource = isFolder;
            reg.ImageFolderName = "/";
        });
    }
    static void Click(TfrmMain& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }
    static QScrollBar& SizeBar(TfrmMain& window) { return *window.findChild<QScrollBar*>("srbSize"); }
};

}  // namespace

// Two windows on the same settings: the file holds what the later store showed, also a
// value that window never changed.
TEST_F(WindowStore, TheLaterOfTwoWindowsWinsWithEveryValueItShows) {
    for (const char* button : {"bbnUpdate", "bbnExecute", "bbnOK"}) {
        SCOPED_TRACE(button);
        StoreFolderMode();
        TfrmMain& first = Open();
        TfrmMain second;
        SizeBar(first).setValue(20);
        Click(first, "bbnUpdate");
        ASSERT_EQ(Stored("Size"), "20");

        // The second window still shows 8; its bar moved away and back changes nothing.
        SizeBar(second).setValue(9);
        SizeBar(second).setValue(8);
        Click(second, button);
        EXPECT_EQ(Stored("Size"), "8");
        EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();

        // And once more the other way round, while another program has stored a value.
        RegistryKey("Software\\Ruv\\Mosaiva").WriteString("Settings", "XY", "3");
        Click(first, button);
        EXPECT_EQ(Stored("Size"), "20");
        EXPECT_EQ(Stored("XY"), "0");
        Destroy();
    }
}

// Another program holding the settings file's lock: the store waits no longer than the
// limit, the window goes on painting meanwhile, and then it says why nothing was stored.
TEST_F(WindowStore, ASettingsFileLockedElsewhereStoresNothingAndSaysSo) {
    constexpr auto kLimit = std::chrono::milliseconds(800);
    const ScopedEnvironment limit(kSettingsLockLimitVariable, std::to_string(kLimit.count()).c_str());
    StoreFolderMode();
    TfrmMain& window = Open();
    window.show();
    const std::string stored = home.ReadRegistry();
    const int holder = open(home.RegistryPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    SizeBar(window).setValue(20);
    const auto start = std::chrono::steady_clock::now();
    Click(window, "bbnUpdate");
    const auto took = std::chrono::steady_clock::now() - start;
    ticker.stop();
    close(holder);

    EXPECT_GE(took, kLimit);
    EXPECT_LT(took, kLimit + std::chrono::seconds(3));
    EXPECT_GE(ticks, 5) << "the window's timer ran while it waited";
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_NE(recorder.boxes[0].find(home.RegistryPath()), std::string::npos) << recorder.boxes[0];
    EXPECT_NE(recorder.boxes[0].find("他のプログラムが使用中です"), std::string::npos) << recorder.boxes[0];
    EXPECT_EQ(home.ReadRegistry(), stored);
}
