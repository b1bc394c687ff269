#pragma once

#include <cstdint>

// Outcome of building an equation: 0 is success, every other code names the
// first error the compiler found. Codes 21 and 22 cover limits of the engine
// that the classic codes have no word for.
enum TStatusCode : int32_t {
    scOk = 0,
    scInvalidIdentifier = 1,
    scColonRequired = 2,
    scBadParameterList = 3,
    scSymbolNotAllowed = 4,
    scInvalidOperator = 5,
    scInvalidNumber = 6,
    scInvalidExponent = 7,
    scFunctionNotDefined = 8,
    scIdentifierNotDefined = 9,
    scTooFewParams = 10,
    scTooManyParams = 11,
    scParenthesisNotClosed = 12,
    scEmptyBlock = 13,
    scIncompleteEquation = 14,
    scIncompleteExpression = 15,
    scNumberNotTyped = 16,
    scOperatorNotDefined = 17,
    scDuplicatedParameter = 18,
    scNeedsParameters = 19,
    scNeedsNoParameters = 20,
    scNumberOutOfRange = 21,
    scTooManyOperatorLevels = 22,
};

constexpr int32_t StatusCodeCount = 23;

// The fixed message of a status code; "" for a code outside the table.
const char* StatusMessage(int32_t code);
