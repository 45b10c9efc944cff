#pragma once

#include <string>

// Routines that both programs share.

// ---- Error messages

/// Sounds the error beep and shows `Msg` in a modal error box with one OK button;
/// returns when the user has closed it.
void ShowErrorMessage(const std::string& Msg);
