#pragma once

#include "kvMath/core/Exception.h"

#include <string>

namespace kv {

// An error that says where it arose as well as what it is: the message is the
// system's own text, unchanged; the place, in the engine's 8-bit text, follows
// it wherever the error is shown (a line of its own in the error box, after a
// space in the status bar), as «in "Y" at C = 12.5» or «in the field "End" of
// Horizontal axis (X)».
class EPlacedError : public Exception {
public:
    EPlacedError(const std::string& message, std::string place) : Exception(message), FPlace(std::move(place)) {}
    const std::string& Place() const { return FPlace; }

private:
    std::string FPlace;
};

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
