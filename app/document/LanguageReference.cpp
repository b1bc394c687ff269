/*
 * Builds a Markdown text about the equation language by joining fixed prose with four tables
 * filled from an evaluator's registries. Both public functions construct a bound model of their
 * own just to read its operators, functions, constants and variables, so names, levels and
 * parameter counts follow what is registered. The wording of each row comes from the table of
 * meanings, looked up by name. LanguageReference leaves the cell of an unknown name empty, while
 * UndescribedNames collects those names, so the two belong together when a registration is added.
 */
#include "app/document/LanguageReference.h"

#include "app/document/BoundModel.h"

#include <map>
#include <sstream>

namespace kv {

namespace {

// One line of meaning for each registered name, as users read it.
const std::map<std::string, std::string> Meanings = {
    // Operators
    {"^", "power: a raised to b (complex)"},
    {"*", "product"},
    {"/", "quotient"},
    {"\\", "remainder of the real parts, the quotient truncated"},
    {"+", "sum"},
    {"-", "difference"},
    {">", "1 if a > b (real parts), else 0"},
    {"<", "1 if a < b (real parts), else 0"},
    {">=", "1 if a >= b (real parts), else 0"},
    {"<=", "1 if a <= b (real parts), else 0"},
    {"<>", "1 if a and b differ (both parts compared), else 0"},
    {"=", "1 if a equals b (both parts compared), else 0"},
    {"and", "1 if both a and b are not 0, else 0"},
    {"or", "1 if a or b is not 0, else 0"},
    {"xor", "1 if exactly one of a and b is not 0, else 0"},
    // Functions
    {"Neg", "negation: -x (what a leading minus means)"},
    {"Not", "1 if x = 0, else 0"},
    {"Exp", "exponential"},
    {"Sin", "sine"},
    {"Cos", "cosine"},
    {"Tan", "tangent"},
    {"If", "b if a is not 0, else c"},
    {"Abs", "modulus: the distance from 0, a real number"},
    {"Sqrt", "principal square root"},
    {"U", "unit step: 1 if x >= 0, else 0"},
    {"Rect", "rectangle: 1 if Abs(x) <= 0.5, else 0"},
    {"Sinc", "Sin(pi x) / (pi x)"},
    {"Ln", "principal natural logarithm"},
    {"Imp", "impulse: 1 if Abs(x) < 1E-8, else 0"},
    {"Round", "x rounded to the nearest integer, ties to even"},
    {"Int", "x truncated toward zero"},
    {"Odd", "1 if Round(x) is odd, else 0"},
    {"Rand", "a random number from 0 up to x"},
    {"Cosh", "hyperbolic cosine"},
    {"Sinh", "hyperbolic sine"},
    {"Tanh", "hyperbolic tangent"},
    {"Re", "real part"},
    {"Im", "imaginary part"},
    {"Diode", "x if x > 0, else 0"},
    {"Asin", "arcsine"},
    {"ACos", "arccosine"},
    {"ATan", "arctangent"},
    // Constants
    {"e", "Euler's number, 2.71828..."},
    {"pi", "the circle's ratio, 3.14159..."},
    // Variables the application binds
    {"C", "the counter: runs from C_start to C_end in C_resol points during a plot"},
    {"C_start", "the counter's first value (Counter Start)"},
    {"C_end", "the counter's last value (Counter End)"},
    {"C_resol", "the number of points of a plot (Counter Resolution)"},
    {"X_start", "the horizontal axis' left end"},
    {"X_end", "the horizontal axis' right end"},
    {"Y_start", "the vertical axis' lower end"},
    {"Y_end", "the vertical axis' upper end"},
};

// An unknown name gives an empty string rather than an error, and UndescribedNames relies on that
// to find gaps. For this reason an entry in the table must never have an empty meaning. The lookup
// is case-sensitive, unlike names in the language itself: a function registered as "ACos" is not
// found under "Acos".
std::string Meaning(const std::string& name)
{
    const auto found = Meanings.find(name);
    return found == Meanings.end() ? std::string() : found->second;
}

// Marks the name as code; a backslash or backtick needs a wider fence.
std::string Code(const std::string& name) { return "`` " + name + " ``"; }

// One argument is x; more are a, b, c, d.
std::string Arguments(int32_t count)
{
    // A single argument is called x because the meanings of one-argument functions speak of x.
    if (count == 1)
        return "x";
    // The separator goes before every letter but the first, so a count of 3 gives "a; b; c", and a
    // count of 0 gives an empty list. The letters are counted up from 'a', which names at most 26
    // arguments sensibly.
    std::string list;
    for (int32_t i = 0; i < count; ++i)
        list += (i ? "; " : "") + std::string(1, char('a' + i));
    return list;
}

// Works for any registry that has Count and an Items(i) that can be dereferenced. Items are
// visited by index, so the rows of a table stand in the registry's own order and nothing here
// sorts them.
template <class TList, class TEach>
void ForEach(const TList& list, TEach each)
{
    for (int i = 0; i < list.Count(); ++i)
        each(*list.Items(i));
}

// The text begins right after the opening parenthesis, so the heading is the very first line of
// the output. The blank line at its end separates the prose from the operators' heading that
// LanguageReference appends.
const char* const Syntax = R"(# The equation language

A model is a list of equations, one per line. A line is

    name: expression
    name(p1; p2; ...): expression

The name may be used by any line below it; with parameters, it is called
with as many arguments, separated by `;`: `f(C; 2)`. Names are letters,
digits and `_`, starting with a letter; case does not matter.

Comments stand in braces, anywhere, and nest: `X: Sin(C) {the abscissa}`.
A line with nothing but blanks and comments is empty and evaluates to 0.

Numbers have a decimal point and an exponent marked by a small `e`: `0.5`,
`.5`, `1e3`, `2.5e-4`; a trailing `j` makes them imaginary: `2j`, `1.5e3j`.
Every value is a complex number with 80-bit parts.

)";

// The line break at the start is needed: it follows the last row of the operator table, and
// without the blank line Markdown would take the paragraph as another row. The examples are fixed
// text, so a change to grouping or to the leading minus has to be made here by hand.
const char* const Precedence = R"(
A lower level binds more tightly; operators of one level group from left to
right, so `2^3^2` is `(2^3)^2` = 64. A leading minus negates the operand
right after it before any operator applies: `-2^2` is `(-2)^2` = 4; write
`-(2^2)` for -4. Word operators (`and`, `or`, `xor`) stand between blanks.
Comparisons and logic give 1 or 0.

)";

// Opens with a line break for the same reason as the precedence text, here to end the table of
// variables.
const char* const PlotEquations = R"(
## What a plot reads

A plot runs the counter `C` and evaluates, at each point, the equations
named `X` and `Y` (the point's position, within the axes' limits) and
`Red`, `Green` and `Blue` (the colour of the segment ending there, each
rounded, 0 to 255; at least one of them must be there). A point whose
colour is black lifts the pen. Any other line is a helper the five may call.
)";

} // namespace

std::string LanguageReference()
{
    // No equation is added or evaluated; the model serves only for its registries. It must stay
    // alive to the end of the function, since the evaluator used below is a reference into it.
    TBoundModel model;
    const TkvMathEvaluator& evaluator = model.Evaluator;
    std::ostringstream text;
    text << Syntax << "## Operators\n\n| level | operator | meaning |\n|---|---|---|\n";
    // The level is printed as registered, so the precedence shown follows the evaluator, while the
    // rule that a lower level binds more tightly is stated only in the fixed text after the table.
    ForEach(evaluator.Operators(), [&](const TOperator& o) {
        text << "| " << o.Level() << " | " << Code(o.Name()) << " | " << Meaning(o.Name()) << " |\n";
    });
    text << Precedence << "## Functions\n\n| function | meaning |\n|---|---|\n";
    ForEach(evaluator.Functions(), [&](const TFunction& f) {
        // The call is put together before it is marked as code, so the parentheses and separators
        // are inside the marking too. With three parameters, If becomes "If(a; b; c)", and its
        // meaning "b if a is not 0, else c" refers to exactly those letters.
        text << "| " << Code(f.Name() + "(" + Arguments(f.ParamCount()) + ")") << " | " << Meaning(f.Name()) << " |\n";
    });
    // The first line break ends the function table, and the one before the next heading leaves a
    // blank line there.
    text << "\nThe arguments are complex; where only a real number makes sense, an\n"
            "imaginary part other than 0 is the error \"Number must be real\".\n"
            "\n## Constants\n\n| constant | meaning |\n|---|---|\n";
    // Only names and meanings are printed; the constants' values appear just as far as their
    // meanings quote them.
    ForEach(evaluator.Constants(), [&](const TConstant& c) {
        text << "| " << Code(c.Name()) << " | " << Meaning(c.Name()) << " |\n";
    });
    text << "\n## Variables\n\nRead live from the settings fields as of the last plot, save or load.\n\n"
            "| variable | meaning |\n|---|---|\n";
    // These are the variables bound by the TBoundModel constructor, so the counter comes first and
    // the settings follow in the order of TMathModel::Settings.
    ForEach(evaluator.Variables(), [&](const TVariable& v) {
        text << "| " << Code(v.Name()) << " | " << Meaning(v.Name()) << " |\n";
    });
    text << PlotEquations;
    return text.str();
}

std::vector<std::string> UndescribedNames()
{
    TBoundModel model;
    const TkvMathEvaluator& evaluator = model.Evaluator;
    std::vector<std::string> missing;
    // The parameter is generic because the four registries hold different item types that share
    // only Name(). A name missing from the table is listed once for each registry that has it. The
    // check runs one way: a meaning whose name is no longer registered goes unnoticed.
    const auto check = [&](const auto& item) {
        if (Meaning(item.Name()).empty())
            missing.push_back(item.Name());
    };
    ForEach(evaluator.Operators(), check);
    ForEach(evaluator.Functions(), check);
    ForEach(evaluator.Constants(), check);
    ForEach(evaluator.Variables(), check);
    return missing;
}

} // namespace kv
