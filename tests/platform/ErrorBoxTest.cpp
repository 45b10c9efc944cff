#include "errorbox/ErrorBox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "StoppedListener.h"
#include "TempFolder.h"
#include "XvfbServer.h"

namespace {

// A file name that looks like markup must show as it stands.
constexpr char kText[] = "/pictures/<b>sea</b>.jpg を開けません。\n関数が呼び出せませんでした。:8";

// Where the closer writes what the box showed: the box of a program without a window
// is shown by a child process, so the test learns about it through a file.
std::string recordPath;

/// Waits for the modal box, records on a line of its own whether the box carries a window
/// icon and how Qt words "Cancel", then title, icon, buttons, text format and text, and
/// presses OK.
void CloseTheBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(20, CloseTheBox);
        return;
    }
    std::ofstream(recordPath) << !box->windowIcon().isNull() << "|"
                              << QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString() << "\n"
                              << box->windowTitle().toStdString() << "|" << box->icon() << "|"
                              << box->buttons().size() << "|" << box->textFormat() << "|" << box->text().toStdString();
    box->button(QMessageBox::Ok)->click();
}

std::string Recorded() {
    std::ifstream in(recordPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ErrorBox : public ::testing::Test {
protected:
    void SetUp() override {
        recordPath = scratch_ / "box.txt";
        alarm(60);  // a box that never closes fails the test instead of hanging it
    }
    void TearDown() override { alarm(0); }

    TempFolder scratch_;
    ScopedEnvironment display_{"DISPLAY", ":mosv-test"};
    ScopedEnvironment wayland_{"WAYLAND_DISPLAY", nullptr};
    ScopedEnvironment platform_{"QT_QPA_PLATFORM", "offscreen"};
};

const std::string kExpected =
    std::string("エラー|") + std::to_string(QMessageBox::Critical) + "|1|" + std::to_string(Qt::PlainText) + "|" + kText;

}  // namespace

TEST_F(ErrorBox, AProgramWithoutWindowShowsAModalBoxThatClosesWithOk) {
    // Runs when the box's own application object is created.
    qAddPreRoutine([] { QTimer::singleShot(0, CloseTheBox); });
    ShowErrorBox(kText);
    // The generator's box wears the product's icon and Qt's Japanese texts.
    EXPECT_EQ(Recorded(), "1|キャンセル\n" + kExpected);
}

TEST_F(ErrorBox, WithoutAUsableDisplayTheTextGoesToStandardError) {
    {
        const ScopedEnvironment noDisplay("DISPLAY", nullptr);
        testing::internal::CaptureStderr();
        ShowErrorBox(kText);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kText) + "\n");
    }
    // A display Qt cannot use ends only the box's process, and of it the user reads the
    // text alone: nothing of Qt's own complaint.
    const struct {
        const char *display, *platform;
    } unusable[] = {{":9753", "xcb"}, {":9753", "no-such-platform"}};  // a display nobody serves
    for (const auto& c : unusable) {
        SCOPED_TRACE(std::string(c.display) + " " + c.platform);
        const ScopedEnvironment display("DISPLAY", c.display), platform("QT_QPA_PLATFORM", c.platform);
        testing::internal::CaptureStderr();
        ShowErrorBox(kText);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kText) + "\n");
    }
}

TEST_F(ErrorBox, ADisplayThatNeverAnswersGivesTheTextOnStandardErrorSoon) {
    XvfbServer server(64, 48);
    const StoppedListener stopped(DisplaySocket(server.Name()));
    const ScopedEnvironment display("DISPLAY", server.Name().c_str()), onDisplay("QT_QPA_PLATFORM", "xcb");
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    ShowErrorBox(kText);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kText) + "\n");
    // The box's own limit, with a generous margin for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kErrorBoxTimeLimit + std::chrono::seconds(10));
}

TEST_F(ErrorBox, AnInstalledPresenterReceivesTheTextInstead) {
    std::string shown;
    SetErrorBoxPresenter([&](const std::string& text) { shown = text; });
    ShowErrorBox(kText);
    SetErrorBoxPresenter({});
    EXPECT_EQ(shown, kText);
}
