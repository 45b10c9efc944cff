#pragma once

// The plug-in host itself does without the C++ run-time, so that it starts fast. When the
// library it loaded brought that run-time along, and so may raise C++ exceptions, the host
// makes its calls through this small module, which catches them.

/// The module's file name, looked up in the folder of the plug-in host.
inline constexpr char kPluginExceptionsModule[] = "mosv_pluginhost_cxx.so";

enum PluginCallsOutcome : int {
    pcAnswered = 0,           ///< the calls ended without an exception
    pcRaisedWithMessage = 1,  ///< a standard exception: its message is in `message`
    pcRaised = 2,             ///< any other exception
};

/// Runs `calls(context)`; an exception that leaves it is caught, and a standard one's message
/// copied into `message` (at most `size` - 1 bytes and a closing zero) before the exception
/// object goes, whose type and destructor may live in the library.
extern "C" int MosvCatchPluginExceptions(void (*calls)(void* context), void* context, char* message, int size);
