#include "Main.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

#include "LabelFit.h"
#include "PictureFileDialog.h"
#include "RunHandler.h"
#include "StandardLibrary.h"
#include "UCommon.h"
#include "UDlgRotateNum.h"
#include "WhileBusy.h"
#include "core/IntegerText.h"
#include "files/FileNames.h"
#include "files/ProgramFile.h"
#include "pictures/OpenPicture.h"

namespace {

constexpr char kGenerator[] = "MosvExe";
constexpr char kHelpPage[] = "Mosv.html";
constexpr char kNotFound[] = " が見つかりません";
constexpr char kHelpExplanation[] =
    "\n\nヘルプを見るためには実行ファイルのあるフォルダの中に\nMosv.html がなければいけません\n";
constexpr char kCannotShow[] =
    " を表示できません\n\nこのページを開くプログラムが見つからないか、\nそのプログラムが失敗しました\n";

std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

/// The folder of the program's own file, ending with "/"; "" when the system will not
/// name the file.
std::string ProgramFolder() {
    const std::string program = ProgramFile();
    if (program.empty()) return "";
    const std::string folder = ExtractFileDir(program);
    return folder.back() == '/' ? folder : folder + "/";
}

/// The files among dropped links, in their order; links to anything else are no files.
QList<QUrl> DroppedFiles(const QMimeData& data) {
    QList<QUrl> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.append(url);
    return files;
}

/// Left and Up lower a bar's value, Right and Down raise it, as PageUp lowers it and
/// PageDown raises it. Qt's scroll bar turns Left and Right the other way round; its page
/// keys, Home, End and the mouse are left to it.
bool LoweredOrRaisedByArrow(QScrollBar& bar, const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: bar.triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
        case Qt::Key_Right:
        case Qt::Key_Down: bar.triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
        default: return false;
    }
}

/// The path of a dropped file as the file system spells it. A link carries the name's
/// bytes percent-encoded, so a name that is not UTF-8 arrives intact.
std::string LocalFileBytes(const QUrl& url) {
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    return (host.isEmpty() ? std::string() : "//" + host.toStdString()) + path.toStdString();
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    FitLabelsToText(*this);
    ui.edtSize->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui.edtSize->installEventFilter(this);
    for (QScrollBar* bar : {ui.srbXY, ui.srbSize}) bar->installEventFilter(this);
    ui.bbnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui.bbnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.bbnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui.bbnUpdate->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui.bbnExecute->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui.bbnAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ui.bbnDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* browse : {ui.bbnBrows, ui.bbnImageFolder, ui.bbnDll})
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    dlgAbout.Version = "0.11.0";
    dlgAbout.Year = "2025-2026";
    dlgAbout.Copyright = "Ruv";

    Connect(ui.rdbImageFile, &TfrmMain::rdbImageFileClick);
    Connect(ui.rdbImageFolder, &TfrmMain::rdbImageFolderClick);
    Connect(ui.rdbBasic, &TfrmMain::rdbBasicClick);
    Connect(ui.rdbDLL, &TfrmMain::rdbDLLClick);
    connect(ui.cmbTransMethod, &QComboBox::currentIndexChanged, this, [this] { cmbTransMethodChange(); });
    connect(ui.srbSize, &QScrollBar::valueChanged, this, [this] { srbSizeChange(); });
    Connect(ui.bbnBrows, &TfrmMain::bbnBrowsClick);
    Connect(ui.bbnImageFolder, &TfrmMain::bbnImageFolderClick);
    Connect(ui.bbnDll, &TfrmMain::bbnDllClick);
    Connect(ui.bbnDetail, &TfrmMain::bbnDetailClick);
    Connect(ui.bbnOK, &TfrmMain::bbnOKClick);
    Connect(ui.bbnExit, &TfrmMain::bbnExitClick);
    Connect(ui.bbnUpdate, &TfrmMain::bbnUpdateClick);
    Connect(ui.bbnExecute, &TfrmMain::bbnExecuteClick);
    Connect(ui.bbnAbout, &TfrmMain::bbnAboutClick);
    Connect(ui.bbnHelp, &TfrmMain::bbnHelpClick);

    FormCreate();
}

TfrmMain::~TfrmMain() {
    RunHandler([this] { FormDestroy(); });
}

void TfrmMain::Connect(QAbstractButton* button, void (TfrmMain::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

void TfrmMain::FormCreate() {
    FReg = std::make_unique<TMosvReg>();
    switch (FReg->ImageSource) {
        case isFile: rdbImageFileClick(); break;
        case isFolder: rdbImageFolderClick(); break;
    }
    edtFileNameBytes.Show(*ui.edtFileName, FReg->BmpFileName);
    edtImageFolderBytes.Show(*ui.edtImageFolder, FReg->ImageFolderName);
    edtOutFileBytes.Show(*ui.edtOutFile, FReg->OutBmpFileName);
    ui.edtSize->setText(QString::number(FReg->Size));
    // The bar clamps into its range and rewrites the edit only when its position moves.
    ui.srbSize->setValue(FReg->Size);
    ui.srbXY->setValue(FReg->XY);
    // The list has no entry 8 (the reserved kind): the combo is then left without one.
    ui.cmbTransMethod->setCurrentIndex(UnitTypeToItemIndex(FReg->UnitType));
    UpdateDetailButton(ui.cmbTransMethod->currentIndex());
    ui.ckbShuffle->setChecked(FReg->Shuffle);
    ui.ckbShadeOff->setChecked(FReg->ShadeOff);
    ui.ckbBrightness->setChecked(FReg->Brightness);
    switch (FReg->TransType) {
        case ttBasic: rdbBasicClick(); break;
        case ttDll: rdbDLLClick(); break;
    }
    edtDllBytes.Show(*ui.edtDll, FReg->DllFileName);
    // Files dropped anywhere on the window, a text box included, name the picture file; a
    // text box would otherwise take the drop and splice the files' links into its text.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setAcceptDrops(false);
    setAcceptDrops(true);
}

void TfrmMain::FormDestroy() { TMosvReg::Free(FReg); }

// ---- Enabling rules

void TfrmMain::rdbImageFileClick() {
    ui.rdbImageFile->setChecked(true);
    ui.edtImageFolder->setEnabled(false);
    ui.bbnImageFolder->setEnabled(false);
    ui.bbnBrows->setEnabled(true);
    ui.edtFileName->setEnabled(true);
}

void TfrmMain::rdbImageFolderClick() {
    ui.rdbImageFolder->setChecked(true);
    ui.bbnBrows->setEnabled(false);
    ui.edtFileName->setEnabled(false);
    ui.edtImageFolder->setEnabled(true);
    ui.bbnImageFolder->setEnabled(true);
}

void TfrmMain::rdbBasicClick() {
    ui.rdbBasic->setChecked(true);
    ui.cmbTransMethod->setEnabled(true);
    if (isActiveWindow()) ui.cmbTransMethod->setFocus();
    ui.edtDll->setEnabled(false);
    ui.bbnDll->setEnabled(false);
}

void TfrmMain::rdbDLLClick() {
    ui.rdbDLL->setChecked(true);
    ui.edtDll->setEnabled(true);
    if (isActiveWindow()) ui.edtDll->setFocus();
    ui.bbnDll->setEnabled(true);
    ui.cmbTransMethod->setEnabled(false);
}

void TfrmMain::cmbTransMethodChange() { UpdateDetailButton(ui.cmbTransMethod->currentIndex()); }

// The multiplier belongs to the distorted square alone; the mode buttons leave it be.
void TfrmMain::UpdateDetailButton(int ItemIndex) {
    ui.bbnDetail->setEnabled(ItemIndexToUnitType(ItemIndex) == utRotateCompress);
}

// ---- Size coupling: the bar holds the size, the edit shows it

void TfrmMain::srbSizeChange() { ui.edtSize->setText(QString::number(ui.srbSize->value())); }

void TfrmMain::edtSizeExit() {
    try {
        ui.srbSize->setValue(StrToInt(TextOf(ui.edtSize)));
        ui.edtSize->setText(QString::number(ui.srbSize->value()));
    } catch (const EConvertError&) {
        // A text that is no number stays as typed; the bar keeps its position.
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ui.srbXY || watched == ui.srbSize) && event->type() == QEvent::KeyPress &&
        LoweredOrRaisedByArrow(*static_cast<QScrollBar*>(watched), *static_cast<QKeyEvent*>(event)))
        return true;
    // Leaving the edit for another control, not the window losing the focus, ends an entry.
    if (watched == ui.edtSize && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) edtSizeExit();
    }
    return QDialog::eventFilter(watched, event);
}

// ---- File drop and browse buttons

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Only the first dropped file counts; nothing is checked and the mode stays.
void TfrmMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> files = DroppedFiles(*event->mimeData());
    if (!files.isEmpty()) edtFileNameBytes.Show(*ui.edtFileName, LocalFileBytes(files.first()));
    event->acceptProposedAction();
}

void TfrmMain::bbnBrowsClick() {
    PictureFileDialog dlgOpen(this);
    if (dlgOpen.exec() == QDialog::Accepted) ui.edtFileName->setText(dlgOpen.selectedFiles().value(0));
}

void TfrmMain::bbnDllClick() {
    QFileDialog dlgDll(this, QString(), QString(), QStringLiteral("DLLﾌｧｲﾙ(*.so)"));
    if (dlgDll.exec() == QDialog::Accepted) ui.edtDll->setText(dlgDll.selectedFiles().value(0));
}

void TfrmMain::bbnImageFolderClick() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("イメージフォルダの選択"),
                                                             QStringLiteral("/"));
    if (!folder.isEmpty()) ui.edtImageFolder->setText(folder);
}

// ---- Storing and the action buttons

// Every check comes before the first copy, so a failed one leaves the record and the
// registry as they were.
void TfrmMain::SaveSettings() {
    if (ui.rdbImageFile->isChecked()) {
        const std::string file = edtFileNameBytes.Bytes(*ui.edtFileName);
        if (!FileExists(file)) {
            ShowErrorMessage("ファイル" + file + "がありません。");
            ui.edtFileName->setFocus();
            Abort();
        }
        const std::unique_ptr<Picture> picture = LoadPicture(file);
        const double side = ui.srbSize->value() * 4;
        if (side * 1.5 > picture->Width() || side * 1.5 > picture->Height()) {
            ShowErrorMessage("元の画像が小さすぎます。\n(もっと大きな画像を設定してください)");
            Abort();
        }
    } else if (const std::string folder = edtImageFolderBytes.Bytes(*ui.edtImageFolder);
               ui.rdbImageFolder->isChecked() && !FolderExists(folder)) {
        ShowErrorMessage("フォルダ" + folder + "がありません。");
        ui.edtImageFolder->setFocus();
        Abort();
    }
    // A slow plug-in must not freeze the window: it goes on painting while it waits.
    if (ui.rdbDLL->isChecked()) CheckTransformDll(edtDllBytes.Bytes(*ui.edtDll), RunWhileBusy);

    FReg->ImageSource = ui.rdbImageFile->isChecked() ? isFile : isFolder;
    FReg->BmpFileName = edtFileNameBytes.Bytes(*ui.edtFileName);
    FReg->ImageFolderName = edtImageFolderBytes.Bytes(*ui.edtImageFolder);
    FReg->OutBmpFileName = edtOutFileBytes.Bytes(*ui.edtOutFile);
    FReg->UnitType = ItemIndexToUnitType(ui.cmbTransMethod->currentIndex());
    FReg->SetSize(ui.srbSize->value());
    FReg->SetXY(ui.srbXY->value());
    FReg->Shuffle = ui.ckbShuffle->isChecked();
    FReg->ShadeOff = ui.ckbShadeOff->isChecked();
    FReg->Brightness = ui.ckbBrightness->isChecked();
    FReg->TransType = ui.rdbBasic->isChecked() ? ttBasic : ttDll;
    FReg->DllFileName = edtDllBytes.Bytes(*ui.edtDll);
    // Another program may hold the settings file's lock for the whole of its limit.
    RunWhileBusy([this] { FReg->Save(); });
}

void TfrmMain::bbnOKClick() {
    SaveSettings();
    close();
}

void TfrmMain::bbnExitClick() { close(); }

void TfrmMain::bbnUpdateClick() { SaveSettings(); }

void TfrmMain::bbnExecuteClick() {
    bbnUpdateClick();
    const std::string folder = ProgramFolder();
    if (!FolderExists(folder)) {
        ShowErrorMessage(folder + kNotFound);
        return;
    }
    if (ExecuteFile(kGenerator, "", folder, SW_HIDE) == SE_ERR_FNF) ShowErrorMessage(kGenerator + std::string(kNotFound));
}

void TfrmMain::bbnHelpClick() {
    const std::string folder = ProgramFolder();
    if (!FolderExists(folder)) {
        ShowErrorMessage(folder + kNotFound + kHelpExplanation);
        return;
    }
    // The opener is given a moment to fail; the window goes on painting meanwhile.
    std::int32_t result = 0;
    RunWhileBusy([&] { result = ExecuteFile(kHelpPage, "", folder, SW_SHOW); });
    if (result == SE_ERR_FNF)
        ShowErrorMessage(kHelpPage + std::string(kNotFound) + kHelpExplanation);
    else if (result <= 32)  // no request that was started
        ShowErrorMessage(folder + kHelpPage + kCannotShow);
}

void TfrmMain::bbnDetailClick() {
    if (ItemIndexToUnitType(ui.cmbTransMethod->currentIndex()) != utRotateCompress) {
        ShowErrorMessage("Error: DetailClick");
        Abort();
    }
    TfrmRotateNum dialog(this);
    dialog.SetValue(FReg->Rotate);
    if (dialog.exec() == QDialog::Accepted && ItemIndexToUnitType(ui.cmbTransMethod->currentIndex()) == utRotateCompress)
        FReg->SetRotate(dialog.GetValue());
}

void TfrmMain::bbnAboutClick() { dlgAbout.Execute(); }

// ---- Closing

// Closing ends the program; the record is written when the window is destroyed.
void TfrmMain::closeEvent(QCloseEvent* event) { event->accept(); }

void TfrmMain::reject() { RunHandler([this] { bbnExitClick(); }); }
