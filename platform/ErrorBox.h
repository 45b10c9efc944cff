#pragma once

#include <functional>
#include <string>

/// Shows `text` to the user: beep and a modal error box with one OK button when a
/// display is available (DISPLAY or WAYLAND_DISPLAY set), else the text on standard
/// error, as also when the box cannot be shown. Returns when the box closes.
/// The box's Qt part is a module loaded on the first box (see qt/ErrorBoxModule.h).
void ShowErrorBox(const std::string& text);

/// Replaces the way boxes are shown (tests record the texts); an empty function
/// restores the normal presenter.
using ErrorBoxPresenter = std::function<void(const std::string& text)>;
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);
