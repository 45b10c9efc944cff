#include "StandardLibrary.h"

#include "ErrorBox.h"

// ---- Error messages

// The box sounds the beep before it opens.
void ShowErrorMessage(const std::string& Msg) { ShowErrorBox(Msg); }
