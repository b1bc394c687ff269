#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TkvMathEvaluator;
class TStrings;

// A line whose whole expression is one real number, "a: 2.5", which a
// slider may drive: the number and where it stands in the line, and the
// range the slider runs over. The range is written in a comment of the line
// as {FROM..TO} ("a: 2.5 {0..10}", either order, blanks allowed); without
// one it runs about the value, from 0 to twice the value (-1 to 1 for 0).
// The value always lies in the range: a written range is widened to hold it.
struct TModelParameter {
    int32_t Line = 0; // 0-based
    std::string Name;
    long double Value = 0;
    std::size_t NumberStart = 0; // the number's characters in the line, its sign included
    std::size_t NumberLength = 0;
    long double From = 0;
    long double To = 0;
    bool RangeWritten = false;

    bool operator==(const TModelParameter&) const = default;
};

// The parameters of a model's lines, in line order, read with the
// evaluator's syntax characters (its decimal point, imaginary mark and
// comment marks): a head without parameters, then, comments and blanks
// aside, one real number with its sign, written in one piece.
std::vector<TModelParameter> FindParameters(const TStrings& lines, const TkvMathEvaluator& evaluator);

// The value at a slider's position from 0 (From) to steps (To), rounded to
// the last decimal that one step changes, so that the text stays short.
long double ParameterValueAt(const TModelParameter& parameter, int32_t position, int32_t steps);
// The slider's position nearest to the parameter's value.
int32_t ParameterPosition(const TModelParameter& parameter, int32_t steps);

// A value as an equation writes it: the general number format with the
// evaluator's decimal point and the exponent marked by a small e ("2.5",
// "-0.03", "1e-7").
std::string EquationNumber(long double value, const TkvMathEvaluator& evaluator);

// The parameter's line with its number replaced by the text; the parameter
// then holds the text's value and length.
std::string WithNumber(const std::string& line, TModelParameter& parameter, const std::string& number,
                       long double value);

} // namespace kv
