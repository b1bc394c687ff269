#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>
#include <string>

namespace kv KV_API {

// Outcome of building an equation: 0 is success, every other code names the
// first error the compiler found. The codes and their messages are declared
// once, in code order. The messages are the system's own fixed texts, spellings
// included ("expoent", "Parentesis", "need more parameters"): users and hosts
// match them as they stand, so they must not be corrected. They name ':', ';'
// and ')' whatever the evaluator's syntax characters are. The last two codes
// cover limits of this engine that the classic codes have no word for.
#define KV_STATUS_CODES(X)                                                                                        \
    X(scOk, "Ok")                                                                                                 \
    X(scInvalidIdentifier, "Invalid symbol in identifier")                                                       \
    X(scColonRequired, "A \":\" is required before the expression")                                              \
    X(scBadParameterList, "Use \";\" to separate input parameters or \")\" to complete the function definition") \
    X(scSymbolNotAllowed, "Symbol not allowed in this position")                                                 \
    X(scInvalidOperator, "Invalid symbol to identify an operator")                                               \
    X(scInvalidNumber, "Invalid symbol in number")                                                               \
    X(scInvalidExponent, "Invalid symbol in expoent")                                                            \
    X(scFunctionNotDefined, "Function not defined")                                                              \
    X(scIdentifierNotDefined, "Identifier not defined")                                                          \
    X(scTooFewParams, "Function need more parameters")                                                           \
    X(scTooManyParams, "Too many params")                                                                        \
    X(scParenthesisNotClosed, "Parentesis opened but not closed")                                                \
    X(scEmptyBlock, "Empty block")                                                                               \
    X(scIncompleteEquation, "Incomplete equation")                                                               \
    X(scIncompleteExpression, "Incomplete expression")                                                           \
    X(scNumberNotTyped, "Number not correctly typed")                                                            \
    X(scOperatorNotDefined, "Operator not defined")                                                              \
    X(scDuplicatedParameter, "Duplicated variables are not allowed")                                             \
    X(scNeedsParameters, "This function need parameters")                                                        \
    X(scNeedsNoParameters, "This function doesn't need parameters")                                              \
    X(scNumberOutOfRange, "Number out of range")                                                                 \
    X(scTooManyOperatorLevels, "Too many operator levels")

// The status codes: one value per entry of KV_STATUS_CODES, in its order, then
// how many there are.
enum TStatusCode : int32_t {
#define KV_STATUS_ENUM(code, message) code,
    KV_STATUS_CODES(KV_STATUS_ENUM)
#undef KV_STATUS_ENUM
    StatusCodeCount
};

// The fixed message of a status code; "" for a code outside the table. It
// raises nothing.
const char* StatusMessage(int32_t code);

// The outcome of a build as a value: its TStatusCode, the 1-based column of
// the first error (0 after a successful build) and the status's message.
struct TBuildResult {
    int32_t Status = scOk; // a TStatusCode
    int32_t Position = 0;  // 1-based; one past the text where it ended too early
    std::string Message;   // StatusMessage(Status)
    // Whether the build succeeded.
    bool Ok() const { return Status == scOk; }
    // Equal when status, position and message are.
    bool operator==(const TBuildResult&) const = default;
};

} // namespace kv
