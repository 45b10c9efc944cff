#pragma once

// What every Qt window of the product shares, in the settings program and in the
// generator's error box alike.

/// Gives the running Qt application the product's face: Qt's own texts (the buttons and
/// labels of its file dialogs and boxes) in Japanese, and the product's kaleidoscope icon
/// on every window and box. Call it once the application object exists. Without Qt's
/// translation files installed, Qt's texts stay in English and nothing else changes.
void ApplyApplicationLook();
