#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/errors.h"
#include "engine/crypto/base64.h"

namespace Quillory::Proto {

// The protocol's error kinds. Callers tell bad arguments, bad state, bad text and bad bytes apart.

// The call does not fit the object's state or type ("Not enough free space").
using InvalidOperationError = eng::InvalidOperationError;

// A text that is not valid Base64.
using FormatError = eng::Base64FormatError;

// A required value was absent; ParamName() is the argument's name ("data", "value").
class ArgumentNullError : public eng::ArgumentError {
public:
    explicit ArgumentNullError(std::string paramName)
        : eng::ArgumentError("Value cannot be null. (Parameter '" + paramName + "')"),
          paramName_(std::move(paramName)) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// An offset, count or size outside what the call accepts.
class ArgumentOutOfRangeError : public eng::ArgumentError {
public:
    explicit ArgumentOutOfRangeError(std::string paramName)
        : eng::ArgumentError(
              "Specified argument was out of the range of valid values. "
              "(Parameter '" +
              paramName + "')"),
          paramName_(std::move(paramName)) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// Bytes that are not a valid encoding of the message type.
class InvalidMessageError : public std::runtime_error {
public:
    explicit InvalidMessageError(const std::string& message) : std::runtime_error(message) {}
};

// A received frame is malformed ("Invalid message length: 0").
class ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Quillory::Proto
