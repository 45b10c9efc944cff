#pragma once

#include <QDialog>

#include "ui_About.h"

/// The about box's layout: three centred lines in a frame, the application's icon on
/// the left, an icon of its own on the right, and OK. TAboutDialog fills and shows it.
class TAboutBox final : public QDialog {
public:
    TAboutBox();

    Ui::TAboutBox ui;
};
