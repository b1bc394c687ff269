#pragma once

#include "kvMath/core/Export.h"

#include <stdexcept>
#include <string>

namespace kv KV_API {

// Base of every error the system raises: it carries a message text only.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(const char* message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised by built-ins that need a real operand, and by the evaluation machine
// for the few faults it detects itself (cycles of calls, removed registry items).
class EkvMathEvaluatorError : public Exception {
public:
    using Exception::Exception;
};

// Floating-point faults, one class per fault, each with its fixed message (the
// system's own texts, shown to users as they stand).
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

} // namespace kv
