/*
 * Shows error texts through a replaceable presenter when one is set, otherwise in a Qt box when a
 * display is set, otherwise on standard error.
 */
#include "ErrorBox.h"

#include <cstdio>
#include <cstdlib>

#include "ProgramFile.h"
#include "qt/ErrorBoxModule.h"

namespace {

// A function-local static, so it is built on first use, whatever the order in which the statics
// start up.
ErrorBoxPresenter& Presenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && value[0]) return true;
    return false;
}

/// The box's module, loaded on the first box and kept: Qt does not survive unloading.
decltype(&MosvShowErrorBox) QtBox() {
    // Looked up once: a lookup that fails stays null, and every later text then goes to standard
    // error.
    static const auto show = ProgramModuleFunction<decltype(MosvShowErrorBox)>(kErrorBoxModule, "MosvShowErrorBox");
    return show;
}

}  // namespace

void ShowErrorBox(const std::string& text) {
    if (Presenter()) {
        Presenter()(text);
        return;
    }
    if (DisplayAvailable())
        if (const auto show = QtBox(); show && show(text.c_str())) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void SetErrorBoxPresenter(ErrorBoxPresenter presenter) { Presenter() = std::move(presenter); }
