#pragma once

#include "kvMath/core/Export.h"

#include <stdexcept>
#include <string>

namespace kv KV_API {

// Base of every error the system raises: it carries a message text only. The
// API reference's page on errors says which operation raises which.
class Exception : public std::runtime_error {
public:
    // An error with that message.
    //@{
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(const char* message) : std::runtime_error(message) {}
    //@}
    // The message, as what() gives it.
    std::string Message() const { return what(); }
};

// Raised by built-ins that need a real operand, and by the evaluation machine
// for the few faults it detects itself (cycles of calls, calls nested too
// deeply, removed registry items, a change of the model during its
// evaluation, a cancellation, an equation or expression without an evaluator).
class EkvMathEvaluatorError : public Exception {
public:
    // An error with that message.
    //@{
    using Exception::Exception;
    //@}
};

// Raised by a registration that cannot work: a function of an arity the
// machine does not call, a name already taken where the checked form refuses
// it, the replacement of a name that is not registered or of a function by
// one of another arity. Nothing is registered then.
class ERegistryError : public Exception {
public:
    // An error with that message.
    //@{
    using Exception::Exception;
    //@}
};

// Floating-point faults, one class per fault, each with its fixed message (the
// system's own texts, shown to users as they stand).
class EMathError : public Exception {
public:
    // An error with that message.
    //@{
    using Exception::Exception;
    //@}
};

// The floating-point fault of an operation without a value, as 0/0 or inf-inf.
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// The floating-point fault of an exact infinite result from finite operands, as Ln(0).
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

// The floating-point fault of a finite result beyond the 80-bit range.
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

} // namespace kv
