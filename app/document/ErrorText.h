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

// An error in the status bar, where the windows report what the user did not
// ask for in so many words (the scrubbed point, a plot after a change): the
// message and, where known, the place it arose, on one line.
inline std::string StatusLineText(const std::string& message, const std::string& place)
{
    return place.empty() ? message : message + " " + place;
}

} // namespace kv
