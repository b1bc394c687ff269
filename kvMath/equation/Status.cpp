#include "kvMath/equation/Status.h"

const char* StatusMessage(int32_t code)
{
    static const char* const messages[StatusCodeCount] = {
        "Ok",
        "Invalid symbol in identifier",
        "A \":\" is required before the expression",
        "Use \";\" to separate input parameters or \")\" to complete the function definition",
        "Symbol not allowed in this position",
        "Invalid symbol to identify an operator",
        "Invalid symbol in number",
        "Invalid symbol in expoent",
        "Function not defined",
        "Identifier not defined",
        "Function need more parameters",
        "Too many params",
        "Parentesis opened but not closed",
        "Empty block",
        "Incomplete equation",
        "Incomplete expression",
        "Number not correctly typed",
        "Operator not defined",
        "Duplicated variables are not allowed",
        "This function need parameters",
        "This function doesn't need parameters",
        "Number out of range",
        "Too many operator levels",
    };
    if (code < 0 || code >= StatusCodeCount)
        return "";
    return messages[code];
}
