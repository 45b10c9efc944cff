/*
 * Support for the settings-window tests: BoxRecorder routes error boxes into a vector while it
 * lives, SettingsWindowTest seeds and reads the registry and owns the window, and WhenModalOpens
 * acts on a modal dialog from a polling timer.
 */
#include "WindowFixture.h"

#include <QTimer>

#include "errorbox/ErrorBox.h"
#include "registry/RegistryKey.h"

BoxRecorder::BoxRecorder() {
    SetErrorBoxPresenter([this](const std::string& text) { boxes.push_back(text); });
}

// Reset so that the presenter, which holds this pointer, is never called after the recorder is
// gone.
BoxRecorder::~BoxRecorder() { SetErrorBoxPresenter({}); }

void SettingsWindowTest::Store(const std::function<void(TMosvReg&)>& change) {
    auto record = std::make_unique<TMosvReg>();
    change(*record);
    TMosvReg::Free(record);
}

std::string SettingsWindowTest::Stored(const std::string& name) const {
    return RegistryKey("Software\\Ruv\\Mosaiva").ReadString("Settings", name, "<missing>");
}

// Replacing window_ destroys any earlier window first, and destroying it writes its record.
TfrmMain& SettingsWindowTest::Open() {
    window_ = std::make_unique<TfrmMain>();
    return *window_;
}

void WhenModalOpens(std::function<void(QWidget& dialog)> action) {
    // A dialog may run events while it is built, before it is shown: wait for it.
    auto* poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    // Polls every 5 ms and gives up after 1000 polls, about 5 s; in either case the timer deletes
    // itself.
    QObject::connect(poll, &QTimer::timeout, [poll, polls, action = std::move(action)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible()) {
            poll->deleteLater();
            poll->stop();
            action(*dialog);
        } else if (++*polls == 1000) {
            poll->deleteLater();
            poll->stop();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    poll->start(5);
}
