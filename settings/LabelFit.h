#pragma once

class QWidget;

/// Gives every text label inside `form` the size its text needs in the form's font,
/// keeping its place: the layouts' labels size themselves to their captions.
void FitLabelsToText(QWidget& form);
