#pragma once

#include <string>
#include <string_view>

namespace kv {

// Model text is Windows-1252 (kvMath/core/Windows1252.h); what the user types
// and reads is in the locale's encoding. In a UTF-8 locale each line is
// converted both ways; in any other locale, and with --raw, bytes pass as they
// are.
class TLocaleText {
public:
    explicit TLocaleText(bool raw);

    // A line of the user's text as model text. A character the code page
    // cannot hold, or bytes that are no UTF-8, throw TLocaleTextError.
    std::string ToModel(std::string_view line) const;
    std::string FromModel(std::string_view text) const;

private:
    bool FConvert;
};

// Where in the line and what: the 1-based column counts characters.
struct TLocaleTextError {
    int Column;
    std::string Message;
};

} // namespace kv
