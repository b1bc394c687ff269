/*
 * Finds the model lines whose expression is a single number and lets a slider change them. A line
 * is first split into its visible characters and its comments; the visible part must read as name,
 * colon and number, and the comments may supply a range. The recorded places lead from the visible
 * text back to the line, where WithNumber swaps the number and leaves the rest untouched. Slider
 * positions and values convert into each other over the range, which ParameterOfLine widens until
 * it contains the value.
 */
#include "app/document/ModelParameters.h"

#include "kvMath/core/NumberText.h"
#include "kvMath/core/Strings.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv {

namespace {

// The separator of a range's two ends in its comment, fixed: {0..10}.
constexpr std::string_view RangeMark = "..";

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool NameCharacter(char c) { return Letter(c) || Digit(c) || c == '.'; }

// A line's characters outside its comments, each with its place in the line,
// and the texts inside the outermost comments, as the compiler skips them:
// they nest, and one left open runs to the end.
struct TScannedLine {
    std::string Visible;
    // As long as Visible: Visible[i] stands at line[Places[i]].
    std::vector<std::size_t> Places;
    std::vector<std::string> Comments;
};

// "k: 3 {1..8}" gives the visible text "k: 3 " and the one comment "1..8". Inner comment marks
// stay in the comment's text; the outermost pair is dropped.
TScannedLine Scan(const std::string& line, const TkvMathEvaluator& evaluator)
{
    TScannedLine scanned;
    int depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == evaluator.OpenComment()) {
            if (depth++ == 0) {
                scanned.Comments.emplace_back();
                continue;
            }
        } else if (depth > 0 && c == evaluator.CloseComment()) {
            if (--depth == 0)
                continue;
        }
        if (depth > 0)
            scanned.Comments.back() += c;
        else {
            scanned.Visible += c;
            scanned.Places.push_back(i);
        }
    }
    return scanned;
}

// Reads the visible text of a parameter's line: blanks, a name, blanks, the
// colon, blanks, a number, blanks. The number's first and last visible places.
struct TReading {
    const std::string& Text;
    std::size_t At = 0;

    // The null character at the end is no blank, letter or digit, so the loops below stop there.
    char Peek() const { return At < Text.size() ? Text[At] : '\0'; }
    void Blanks()
    {
        while (Peek() == ' ')
            ++At;
    }
    bool Digits()
    {
        const std::size_t from = At;
        while (Digit(Peek()))
            ++At;
        return At > from;
    }
};

// Returns the number's place in the visible text, its end exclusive: "k: 3 " gives 3 and 4. The
// name may be set even when nothing is returned.
std::optional<std::pair<std::size_t, std::size_t>> NumberOfLine(const std::string& text, char point, char imaginary,
                                                                 std::string& name)
{
    TReading r{text};
    r.Blanks();
    if (!Letter(r.Peek()))
        return std::nullopt;
    const std::size_t nameFrom = r.At;
    while (NameCharacter(r.Peek()))
        ++r.At;
    name = text.substr(nameFrom, r.At - nameFrom);
    r.Blanks();
    if (r.Peek() != ':')
        return std::nullopt;
    ++r.At;
    r.Blanks();
    const std::size_t from = r.At;
    if (r.Peek() == '-' || r.Peek() == '+')
        ++r.At;
    const bool whole = r.Digits();
    // Digits must follow the point but need not precede it: ".5" passes, "5." does not.
    if (r.Peek() == point) {
        ++r.At;
        if (!r.Digits())
            return std::nullopt;
    } else if (!whole) {
        return std::nullopt;
    }
    if (r.Peek() == 'e') {
        ++r.At;
        if (r.Peek() == '-' || r.Peek() == '+')
            ++r.At;
        if (!r.Digits())
            return std::nullopt;
    }
    const std::size_t to = r.At;
    // An imaginary number is no parameter, as a slider moves along real values.
    if (r.Peek() == imaginary)
        return std::nullopt;
    r.Blanks();
    // Anything left over, as in "k: 3 + 1", makes the line an ordinary expression.
    if (r.At != text.size())
        return std::nullopt;
    return std::pair{from, to};
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// {FROM..TO}: the first comment of that form.
bool ReadRange(const std::vector<std::string>& comments, char point, long double& from, long double& to)
{
    for (const std::string& comment : comments) {
        const std::string text = Trimmed(comment);
        const std::size_t mark = text.find(RangeMark);
        if (mark == std::string::npos)
            continue;
        long double a, b;
        // Equal ends are passed over like unreadable ones, and the next comment is tried;
        // ParameterPosition divides by the width of the range.
        if (ParseNumber(Trimmed(text.substr(0, mark)), a, point) &&
            ParseNumber(Trimmed(text.substr(mark + RangeMark.size())), b, point) && a != b) {
            // The ends may be written either way round: {8..1} is 1 to 8.
            from = std::min(a, b);
            to = std::max(a, b);
            return true;
        }
    }
    return false;
}

std::optional<TModelParameter> ParameterOfLine(const std::string& line, int32_t index,
                                               const TkvMathEvaluator& evaluator)
{
    const TScannedLine scanned = Scan(line, evaluator);
    TModelParameter p;
    const auto number = NumberOfLine(scanned.Visible, evaluator.DecimalPoint(), evaluator.Imaginary(), p.Name);
    if (!number)
        return std::nullopt;
    const auto [first, end] = *number;
    p.NumberStart = scanned.Places[first];
    p.NumberLength = scanned.Places[end - 1] + 1 - p.NumberStart;
    // Written in one piece: no comment inside the number.
    if (p.NumberLength != end - first)
        return std::nullopt;
    if (!ParseNumber(scanned.Visible.substr(first, end - first), p.Value, evaluator.DecimalPoint()) ||
        !std::isfinite(p.Value))
        return std::nullopt;
    p.Line = index;
    p.RangeWritten = ReadRange(scanned.Comments, evaluator.DecimalPoint(), p.From, p.To);
    if (!p.RangeWritten) {
        // A value of 3 gets 0 to 6 and -2 gets -4 to 0; a value of 0 gets -1 to 1, since its own
        // size would leave no width.
        const long double reach = p.Value == 0 ? 1 : std::fabs(p.Value);
        p.From = p.Value - reach;
        p.To = p.Value + reach;
    }
    // A value outside its written range widens it: "k: 9 {1..8}" runs from 1 to 9.
    p.From = std::min(p.From, p.Value);
    p.To = std::max(p.To, p.Value);
    return p;
}

} // namespace

std::vector<TModelParameter> FindParameters(const TStrings& lines, const TkvMathEvaluator& evaluator)
{
    std::vector<TModelParameter> parameters;
    for (int i = 0; i < lines.Count(); ++i) {
        if (auto parameter = ParameterOfLine(lines.Strings(i), i, evaluator))
            parameters.push_back(std::move(*parameter));
    }
    return parameters;
}

long double ParameterValueAt(const TModelParameter& parameter, int32_t position, int32_t steps)
{
    // Both ends are returned exactly, without rounding. With steps of 0 or less one of these two
    // returns is taken, so the division below never meets 0.
    if (position <= 0)
        return parameter.From;
    if (position >= steps)
        return parameter.To;
    const long double step = (parameter.To - parameter.From) / steps;
    const long double value = parameter.From + position * step;
    // The power of ten at or below one step, which keeps the digits short: 0 to 1 in 300 steps has
    // a step of 0.0033 and a unit of 0.001, so position 100 gives 0.333.
    const long double unit = std::pow(10.0L, std::floor(std::log10(step)));
    const long double rounded = std::round(value / unit) * unit;
    Fpu::ClearIfSet(); // the rounding of a value far from 1 may overflow: no fault for the next evaluation
    return std::isfinite(rounded) ? rounded : value;
}

int32_t ParameterPosition(const TModelParameter& parameter, int32_t steps)
{
    // Needs To above From. A value of 3 in 0 to 6 with 100 steps lands on 50.
    const long double place = (parameter.Value - parameter.From) / (parameter.To - parameter.From) * steps;
    Fpu::ClearIfSet();
    return std::clamp(static_cast<int32_t>(std::lround(place)), 0, steps);
}

std::string EquationNumber(long double value, const TkvMathEvaluator& evaluator)
{
    std::string text = FormatGeneral(value, 15, evaluator.DecimalPoint());
    // NumberOfLine accepts only a small e, so with a capital one the rewritten line would no
    // longer be found as a parameter.
    std::replace(text.begin(), text.end(), 'E', 'e');
    return text;
}

std::string WithNumber(const std::string& line, TModelParameter& parameter, const std::string& number,
                       long double value)
{
    const std::string changed = line.substr(0, parameter.NumberStart) + number +
                                line.substr(parameter.NumberStart + parameter.NumberLength);
    // The start stays valid, as the text before the number is unchanged, but the length must
    // follow: after 3 becomes 4.5, the next replacement has to remove three characters, not one.
    parameter.NumberLength = number.size();
    parameter.Value = value;
    return changed;
}

} // namespace kv
