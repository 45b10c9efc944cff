#include "errorbox/ErrorBox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/Exceptions.h"
#include "files/ProgramFile.h"
#include "process/ForkedCall.h"
#include "qt/ErrorBoxModule.h"

namespace {

ErrorBoxPresenter& Presenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && value[0]) return true;
    return false;
}

/// Shows the box from a child process, so that neither Qt nor a display that does not
/// answer holds this program; false when the box is not up within the time limit.
bool ShowQtBox(const std::string& text) {
    try {
        ForkedCall box([&text](int shown) {
            // Qt says on standard error why it cannot use the display, then ends this
            // process; the user is to read the program's own message only, which follows.
            if (const int nowhere = open("/dev/null", O_WRONLY); nowhere >= 0) {
                dup2(nowhere, STDERR_FILENO);
                close(nowhere);
            }
            const auto show = ProgramModuleFunction<decltype(MosvShowErrorBox)>(kErrorBoxModule, "MosvShowErrorBox");
            return show && show(text.c_str(), shown) ? 0 : 1;
        });
        const std::optional<std::string> up = box.Answer(ForkedCall::Clock::now() + kErrorBoxTimeLimit);
        if (!up || up->empty()) return false;
        // Up: now the user decides when it closes.
        box.Wait();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

void ShowErrorBox(const std::string& text) {
    if (Presenter()) {
        Presenter()(text);
        return;
    }
    if (DisplayAvailable() && ShowQtBox(text)) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void SetErrorBoxPresenter(ErrorBoxPresenter presenter) { Presenter() = std::move(presenter); }
