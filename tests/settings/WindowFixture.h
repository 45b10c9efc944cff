#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Main.h"
#include "TempConfigHome.h"
#include "URegistry.h"

/// Records the texts of the error boxes shown while it lives, so no box waits for a user.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    std::vector<std::string> boxes;
};

/// A settings window on a private registry file, with its error boxes recorded.
class SettingsWindowTest : public testing::Test {
protected:
    /// Stores the record as `change` leaves it, before the window reads it.
    void Store(const std::function<void(TMosvReg&)>& change);
    /// The stored text of a settings value, "<missing>" when there is none.
    std::string Stored(const std::string& name) const;
    /// Creates the window, which reads the record.
    TfrmMain& Open();
    /// Destroys the window, which writes the record.
    void Destroy() { window_.reset(); }

    template <class Control>
    Control* Find(const char* name) {
        Control* control = window_->findChild<Control*>(name);
        if (!control) ADD_FAILURE() << "no control " << name;
        return control;
    }

    TempConfigHome home;
    BoxRecorder recorder;

private:
    std::unique_ptr<TfrmMain> window_;
};

/// Runs `action` on the modal dialog that the next call opens, once its loop runs.
/// `action` must end the dialog.
void WhenModalOpens(std::function<void(QWidget& dialog)> action);
