#pragma once

#include <exception>

/// The exception of a step run inside a decoding library's callback, which must not let
/// one through: the callback reports failure to the library, and the caller raises the
/// exception again once the library has returned.
class CallbackFailure {
public:
    /// Runs `step`; false when it raised, its exception kept.
    template <typename Step>
    bool Run(Step step) noexcept {
        try {
            step();
            return true;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }

    /// Whether a step raised.
    bool Failed() const { return static_cast<bool>(failure_); }
    /// Raises the kept exception.
    [[noreturn]] void Rethrow() const { std::rethrow_exception(failure_); }

private:
    std::exception_ptr failure_;
};
