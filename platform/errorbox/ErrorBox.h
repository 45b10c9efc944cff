#pragma once

#include <chrono>
#include <functional>
#include <string>

/// Shows `text` to the user: beep and a modal error box with one OK button when a
/// display is available (DISPLAY or WAYLAND_DISPLAY set), else the text on standard
/// error, as also when the box cannot be shown or is not up within kErrorBoxTimeLimit.
/// Returns when the box closes. For programs without a Qt application of their own: the
/// box's Qt part is a module (see qt/ErrorBoxModule.h) that a child process loads.
void ShowErrorBox(const std::string& text);

/// How long a box may take to reach the display.
inline constexpr std::chrono::seconds kErrorBoxTimeLimit{5};

/// Replaces the way boxes are shown (tests record the texts); an empty function
/// restores the normal presenter.
using ErrorBoxPresenter = std::function<void(const std::string& text)>;
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);
