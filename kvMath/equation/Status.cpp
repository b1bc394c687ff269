/*
 * Turns a build's status code into its text, through a table expanded from the list that generates
 * TStatusCode.
 */
#include "kvMath/equation/Status.h"

namespace kv {

const char* StatusMessage(int32_t code)
{
    static const char* const messages[] = {
#define KV_STATUS_MESSAGE(code, message) message,
        KV_STATUS_CODES(KV_STATUS_MESSAGE)
#undef KV_STATUS_MESSAGE
    };
    if (code < 0 || code >= StatusCodeCount)
        return "";
    return messages[code];
}

} // namespace kv
