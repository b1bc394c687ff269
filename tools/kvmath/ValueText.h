#pragma once

#include "kvMath/core/Complex.h"

#include <string>
#include <string_view>

namespace kv {

// "(re,im)": how eval has always printed a value.
std::string PairText(const TComplex& value, int digits);
// The real part alone when the imaginary one is 0, else "re+imj" ("2-3j").
std::string PlainText(const TComplex& value, int digits);
// A JSON number when the imaginary part is 0, else {"re": x, "im": y}.
std::string JsonValue(const TComplex& value, int digits);
// A JSON string of text in the user's encoding: quotes, backslashes and
// control characters escaped.
std::string JsonString(std::string_view text);
// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

} // namespace kv
