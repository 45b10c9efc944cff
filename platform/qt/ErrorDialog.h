#pragma once

#include <string>

/// The product's error box: the error beep, then a modal box with the error icon, the
/// title "エラー", `text` (UTF-8) as plain text and one OK button. Returns when the user
/// has closed it. Needs a running Qt application.
void ShowErrorDialog(const std::string& text);
