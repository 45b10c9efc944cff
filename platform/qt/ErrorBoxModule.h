#pragma once

// The interface between ShowErrorBox and the module that holds its Qt box. The module
// is built as mosv_errorbox.so beside the programs, so only programs that show a box
// load Qt, and ShowErrorBox calls it only in a child process of its own: Qt ends a
// process whose display it cannot open, and a display that has stopped would hold it
// for ever.

/// The module's file name, looked up in the folder of the running program.
inline constexpr char kErrorBoxModule[] = "mosv_errorbox.so";

/// In a process without a Qt application: sounds the error beep and shows `text` (UTF-8)
/// in a modal error box with one OK button, writes one byte to the descriptor `shown` and
/// closes it once the box is up, and returns when the box is closed. Returns 0 when no
/// box could be shown.
extern "C" int MosvShowErrorBox(const char* text, int shown);
