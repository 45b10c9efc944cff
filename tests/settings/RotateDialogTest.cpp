/*
 * Tests the value dialog behind bbnDetail for the distorted square. It opens with the record's
 * Rotate, takes only whole numbers from 2 to 20, and refuses anything else with one message while
 * staying open. The value reaches the record only when the settings window is destroyed. Cancel
 * and Esc drop the typed value silently, and the button still works when plug-in mode disables the
 * combo.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "WindowFixture.h"

namespace {

// The one message that every refused value must produce.
constexpr char kRange[] = "歪四角の変換値は2～20の整数を指定して下さい。";

QLineEdit* ValueEdit(QWidget& dialog) { return dialog.findChild<QLineEdit*>("edtVal"); }
QPushButton* Button(QWidget& dialog, const char* name) { return dialog.findChild<QPushButton*>(name); }

class RotateDialog : public SettingsWindowTest {
protected:
    // Index 5 is the combo entry that enables bbnDetail.
    void OpenOnDistortedSquare() {
        Open();
        Find<QComboBox>("cmbTransMethod")->setCurrentIndex(5);
    }
};

}  // namespace

TEST_F(RotateDialog, OKWithAValueFrom2To20SetsRotateWhichTheWindowWritesOnItsDestruction) {
    // " 7" passes with its leading space, and std::stoi skips it, so the expected stored text is
    // "7".
    for (const char* value : {"20", "2", " 7"}) {
        SCOPED_TRACE(value);
        OpenOnDistortedSquare();
        QString shown;
        WhenModalOpens([&](QWidget& dialog) {
            shown = ValueEdit(dialog)->text();
            ValueEdit(dialog)->setText(value);
            Button(dialog, "bbnOK")->click();
        });
        Find<QPushButton>("bbnDetail")->click();
        Find<QPushButton>("bbnExit")->click();
        // Rotate is written only on destruction, so it is read after Destroy and not after OK.
        Destroy();
        EXPECT_EQ(Stored("Rotate"), std::to_string(std::stoi(value)));
        EXPECT_TRUE(recorder.boxes.empty());
    }
}

TEST_F(RotateDialog, OpensWithTheRecordsValue) {
    OpenOnDistortedSquare();
    QString shown;
    WhenModalOpens([&](QWidget& dialog) {
        // Read before Cancel, which leaves the record as it was.
        shown = ValueEdit(dialog)->text();
        Button(dialog, "bbnCancel")->click();
    });
    Find<QPushButton>("bbnDetail")->click();
    EXPECT_EQ(shown, "3");
}

TEST_F(RotateDialog, OKRefusesAnythingElseAndTheDialogStaysOpen) {
    OpenOnDistortedSquare();
    // Refused values: out of range on either side, empty, letters, and a number followed by junk.
    for (const char* value : {"21", "1", "0", "", "ab", "3x"}) {
        SCOPED_TRACE(value);
        // Cleared each round, so each check sees only this value's message.
        recorder.boxes.clear();
        bool stayedOpen = false;
        WhenModalOpens([&](QWidget& dialog) {
            ValueEdit(dialog)->setText(value);
            Button(dialog, "bbnOK")->click();
            // Read right after OK: a visible dialog whose text is unchanged shows that OK kept it
            // open. Cancel then ends the dialog.
            stayedOpen = dialog.isVisible() && ValueEdit(dialog)->text() == value;
            Button(dialog, "bbnCancel")->click();
        });
        Find<QPushButton>("bbnDetail")->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{kRange});
    }
    Destroy();
    EXPECT_EQ(Stored("Rotate"), "3");
}

TEST_F(RotateDialog, CancelAndEscDropTheValueWithoutAMessage) {
    OpenOnDistortedSquare();
    for (const bool escape : {false, true}) {
        WhenModalOpens([&](QWidget& dialog) {
            ValueEdit(dialog)->setText(escape ? "7" : "letters");
            // Esc is played by reject(), the slot that the key reaches in a QDialog. A valid "7"
            // is dropped just as "letters" is.
            if (escape)
                static_cast<QDialog&>(dialog).reject();
            else
                Button(dialog, "bbnCancel")->click();
        });
        Find<QPushButton>("bbnDetail")->click();
    }
    Destroy();
    EXPECT_EQ(Stored("Rotate"), "3");
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(RotateDialog, WorksInPlugInModeWhileTheComboIsDisabled) {
    OpenOnDistortedSquare();
    // Plug-in mode disables the combo, but bbnDetail still follows the combo's entry.
    Find<QRadioButton>("rdbDLL")->click();
    ASSERT_TRUE(Find<QPushButton>("bbnDetail")->isEnabled());
    WhenModalOpens([&](QWidget& dialog) {
        ValueEdit(dialog)->setText("12");
        Button(dialog, "bbnOK")->click();
    });
    Find<QPushButton>("bbnDetail")->click();
    Destroy();
    EXPECT_EQ(Stored("Rotate"), "12");
}
