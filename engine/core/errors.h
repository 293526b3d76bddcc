#pragma once

#include <stdexcept>
#include <string>

namespace eng {

// Error types carrying the caller's text. Exceptions are kept for cancellation, disposal and
// programming errors; everything else reports and returns.

// A wait or task ended because its cancellation token was cancelled.
class OperationCanceled : public std::runtime_error {
public:
    explicit OperationCanceled(const std::string& message = "The operation was canceled.")
        : std::runtime_error(message) {}
};

// A call that is not valid in the object's current state.
class InvalidOperationError : public std::logic_error {
public:
    explicit InvalidOperationError(const std::string& message) : std::logic_error(message) {}
};

// A call on an object that was already disposed or released.
class ObjectDisposedError : public InvalidOperationError {
public:
    explicit ObjectDisposedError(const std::string& message) : InvalidOperationError(message) {}
};

// A path that exists on purpose but does nothing yet.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& message) : std::logic_error(message) {}
};

// A value used as a type it does not have.
class InvalidCastError : public std::runtime_error {
public:
    explicit InvalidCastError(const std::string& message) : std::runtime_error(message) {}
};

// An argument outside what the callee accepts.
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace eng
