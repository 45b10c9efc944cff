#pragma once

#include <stdexcept>
#include <string>

// The system's failures are exceptions with a message a user can read in the
// error box. EAbort is the silent one: a check that has already told the user
// stops the rest of its handler with it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
};

#define MOSV_EXCEPTION_CLASS(Name)                                        \
    class Name : public Exception {                                       \
    public:                                                               \
        explicit Name(const std::string& message) : Exception(message) {} \
    }

MOSV_EXCEPTION_CLASS(EAbort);
MOSV_EXCEPTION_CLASS(ERangeError);
MOSV_EXCEPTION_CLASS(EIntOverflow);
MOSV_EXCEPTION_CLASS(EConvertError);
MOSV_EXCEPTION_CLASS(EInOutError);
MOSV_EXCEPTION_CLASS(ERegistryException);
MOSV_EXCEPTION_CLASS(EInvalidGraphic);

#undef MOSV_EXCEPTION_CLASS

/// Raises the silent EAbort.
[[noreturn]] void Abort();
