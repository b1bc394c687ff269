#pragma once

#include "kvMath/core/Exception.h"

namespace kv {

// Errors of the component stream and of model files. Their messages are the
// system's own fixed texts: users see them in the error box as they stand.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A property record that cannot be applied; the component reader wraps its
// message as "Error reading <component>.<record>: <message>".
class EPropertyError : public EReadError {
public:
    using EReadError::EReadError;
};

class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] inline void StreamReadError() { throw EReadError("Stream read error"); }
[[noreturn]] inline void InvalidStreamFormat() { throw EReadError("Invalid stream format"); }
[[noreturn]] inline void PropertyDoesNotExist() { throw EPropertyError("Property does not exist"); }
[[noreturn]] inline void InvalidPropertyPath() { throw EPropertyError("Invalid property path"); }
[[noreturn]] inline void InvalidPropertyValue() { throw EPropertyError("Invalid property value"); }

} // namespace kv
