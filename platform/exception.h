// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

// The base error class: a message in the single-byte code page of the texts.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// Raised when a text does not convert to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
