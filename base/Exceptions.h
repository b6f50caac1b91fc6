#pragma once
// The program's failures. Log lines and the error box print the class name, so each class
// carries a stable one of its own (typeid names are mangled).
#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    // reason: what the system said, where the message's own words leave it out (the error box
    // shows the message; a report on standard error adds the reason).
    explicit Exception(std::string message, std::string reason = {})
        : message_(std::move(message)), reason_(std::move(reason))
    {
    }
    const std::string& Message() const noexcept { return message_; }
    const std::string& Reason() const noexcept { return reason_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string reason_;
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
