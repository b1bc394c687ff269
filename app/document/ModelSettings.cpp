/*
 * Converts a setting between number and text and words the message for a failed conversion,
 * choosing the integer or the floating point form by the setting's Integer flag.
 */
#include "app/document/ModelSettings.h"

#include "kvMath/core/NumberText.h"

namespace kv {

bool ParseSetting(const TModelSetting& setting, std::string_view text, long double& value, char separator)
{
    if (!setting.Integer)
        return ParseNumber(text, value, separator);
    int32_t integer = 0;
    // The parsed integer goes through a local, so on failure the caller's value stays as it was.
    if (!ParseInteger(text, integer))
        return false;
    value = integer;
    return true;
}

std::string FormatSetting(const TModelSetting& setting, long double value, int digits, char separator)
{
    // Digits and separator play no part for an integer, and a fraction would be cut off: 100.9
    // gives "100".
    if (setting.Integer)
        return std::to_string(static_cast<int32_t>(value));
    return FormatGeneral(value, digits, separator);
}

std::string ConversionError(const TModelSetting& setting, const std::string& text)
{
    return "'" + text + (setting.Integer ? "' is not a valid integer value" : "' is not a valid floating point value");
}

} // namespace kv
