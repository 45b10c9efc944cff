#pragma once

// The interface between ShowErrorBox and the module that holds its Qt box. The module
// is built as mosv_errorbox.so beside the programs, so only programs that show a box
// load Qt.

/// The module's file name, looked up in the folder of the running program.
inline constexpr char kErrorBoxModule[] = "mosv_errorbox.so";

/// Sounds the error beep and shows `text` (UTF-8) in a modal error box with one OK
/// button; returns when the box is closed. Returns 0 when no box could be shown.
extern "C" int MosvShowErrorBox(const char* text);
