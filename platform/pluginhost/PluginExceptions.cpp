/*
 * Runs the given calls inside a try block and turns an escaping exception into an outcome code,
 * keeping a standard exception's message.
 */
#include "pluginhost/PluginExceptions.h"

#include <cstring>
#include <exception>

int MosvCatchPluginExceptions(void (*calls)(void* context), void* context, char* message, int size) {
    try {
        calls(context);
        return pcAnswered;
    } catch (const std::exception& e) {
        std::strncpy(message, e.what(), static_cast<std::size_t>(size) - 1);
        // strncpy adds no closing zero when the message fills size - 1 bytes: with size 5,
        // "abcdef" becomes "abcd" plus this zero.
        message[size - 1] = '\0';
        return pcRaisedWithMessage;
    } catch (...) {
        return pcRaised;
    }
}
