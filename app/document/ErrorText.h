#pragma once

#include <string>

namespace kv {

// The text of the application's error box: the message with a period appended,
// unless it is empty or already ends in a character whose code is at most '.'.
inline std::string ErrorBoxText(const std::string& message)
{
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + ".";
}

} // namespace kv
