#pragma once

#include <exception>
#include <utility>

#include "StandardLibrary.h"
#include "core/Exceptions.h"

/// Runs one event handler of the settings program as the application runs every event:
/// the silent EAbort of a check that has already told the user ends it quietly, and
/// any other exception ends it with the error box showing the exception's message.
/// Nothing escapes into Qt's event loop.
template <class Handler>
void RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        ShowErrorMessage(error.what());
    }
}
