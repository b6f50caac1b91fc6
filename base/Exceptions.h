#pragma once
// The program's failures. Log lines and the error box print the class name, so each class
// carries a stable one of its own (typeid names are mangled).
#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class ESocketException : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ESocketException"; }
};

class UDPSockError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "UDPSockError"; }
};
