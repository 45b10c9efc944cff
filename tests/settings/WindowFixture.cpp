#include "WindowFixture.h"

#include <QTimer>

#include "ErrorBox.h"
#include "RegistryKey.h"

BoxRecorder::BoxRecorder() {
    SetErrorBoxPresenter([this](const std::string& text) { boxes.push_back(text); });
}

BoxRecorder::~BoxRecorder() { SetErrorBoxPresenter({}); }

void SettingsWindowTest::Store(const std::function<void(TMosvReg&)>& change) {
    auto record = std::make_unique<TMosvReg>();
    change(*record);
    TMosvReg::Free(record);
}

std::string SettingsWindowTest::Stored(const std::string& name) const {
    return RegistryKey("Software\\Ruv\\Mosaiva").ReadString("Settings", name, "<missing>");
}

TfrmMain& SettingsWindowTest::Open() {
    window_ = std::make_unique<TfrmMain>();
    return *window_;
}

void WhenModalOpens(std::function<void(QWidget& dialog)> action) {
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        action(*dialog);
    });
}
