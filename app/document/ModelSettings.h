#pragma once

#include <string>
#include <string_view>

namespace kv {

class TMathModel;

// One saved setting of a math model: the counter range and resolution of the
// plot and the limits of its two axes. The texts are fixed: Name by the .mat
// file format (kvmath's show and write use it too), Variable by the model
// texts that read the setting.
struct TModelSetting {
    const char* Name;
    const char* Variable;
    bool Integer;                   // the resolution; the others are 80-bit floats
    long double Design;             // the value of a new model
    long double TMathModel::*Field; // what the variable reads; the resolution as a real
};

// A field's or an option's text as the setting's value: a decimal integer in
// the 32-bit range for the resolution, a decimal number with the given
// separator (an exponent allowed) for the others. False when it does not convert.
bool ParseSetting(const TModelSetting& setting, std::string_view text, long double& value, char separator = '.');

// The value as text: the general number format with the given digits and
// separator for a float, plain decimal digits for the resolution.
std::string FormatSetting(const TModelSetting& setting, long double value, int digits = 15, char separator = '.');

// "'<text>' is not a valid floating point value", or "... integer value" for
// the resolution: what a settings field that does not convert reports.
std::string ConversionError(const TModelSetting& setting, const std::string& text);

} // namespace kv
