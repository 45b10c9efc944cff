#pragma once

#include <functional>
#include <string>

/// Shows `text` to the user: beep and a modal error box with one OK button when a
/// display is available, else the text on standard error. Returns when the box closes.
void ShowErrorBox(const std::string& text);

/// Replaces the way boxes are shown (tests record the texts); an empty function
/// restores the normal presenter.
using ErrorBoxPresenter = std::function<void(const std::string& text)>;
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);
