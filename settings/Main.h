#pragma once

#include <QDialog>
#include <memory>

#include "AboutDialog.h"
#include "EditBytes.h"
#include "URegistry.h"
#include "ui_Main.h"

class QAbstractButton;

/// The settings window: shows every value of the settings record, checks and stores
/// them, and starts the generator. The record is read when the window is created and
/// written back when it is destroyed, so every way of closing writes it.
class TfrmMain final : public QDialog {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Esc: the window's cancel button.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void Connect(QAbstractButton* button, void (TfrmMain::*handler)());

    void rdbImageFileClick();
    void rdbImageFolderClick();
    void rdbBasicClick();
    void rdbDLLClick();
    void cmbTransMethodChange();
    void UpdateDetailButton(int ItemIndex);
    void srbSizeChange();
    void edtSizeExit();
    void bbnBrowsClick();
    void bbnDllClick();
    void bbnImageFolderClick();

    void SaveSettings();
    void bbnOKClick();
    void bbnExitClick();
    void bbnUpdateClick();
    void bbnExecuteClick();
    void bbnHelpClick();
    void bbnDetailClick();
    void bbnAboutClick();

    Ui::TfrmMain ui;
    std::unique_ptr<TMosvReg> FReg;
    // The stored bytes behind the four text edits, kept unless the user changes a text.
    EditBytes edtFileNameBytes, edtImageFolderBytes, edtOutFileBytes, edtDllBytes;
    TAboutDialog dlgAbout;
};
