/*
 * Assembles the Markdown reference by setting fixed prose around tables generated from the
 * registries of a newly bound model. Each table walks one registry, takes names, levels and
 * parameter counts from its items, and looks up the wording in a table keyed by name. A name
 * without wording still gets a row, with an empty meaning cell; UndescribedNames walks the same
 * four registries and returns such names. Adding a built-in therefore calls for an entry in the
 * meanings, while the prose blocks have to be kept in step by hand.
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

// The key has to be spelled exactly as registered, capitals included ("ACos" but "Asin"), although
// the language itself ignores case. An empty result means that there is no entry, so an entry with
// an empty text would count as missing too.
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
    // The one-line meanings rely on these letters: "x rounded to the nearest integer" speaks of a
    // single argument, "b if a is not 0, else c" of the first three.
    if (count == 1)
        return "x";
    std::string list;
    // The separator goes before each letter but the first: a count of 3 gives "a; b; c", and a
    // count of 0 leaves the list empty, so that the function shows as a name with empty
    // parentheses.
    for (int32_t i = 0; i < count; ++i)
        list += (i ? "; " : "") + std::string(1, char('a' + i));
    return list;
}

// Works on any list that offers Count() and Items(i) returning a pointer. Items are visited in the
// list's own order and nothing sorts them, so the rows of a table stand as the registry holds
// them.
template <class TList, class TEach>
void ForEach(const TList& list, TEach each)
{
    for (int i = 0; i < list.Count(); ++i)
        each(*list.Items(i));
}

// A raw literal: quotes, backslashes and line breaks go out as they stand, and the text ends at
// the first closing parenthesis directly followed by a double quote, which the prose must
// therefore avoid. The blank line at the end sets the operators' heading apart.
const char* const Syntax = R"(# The equation language

A model is a list of equations, one per line. A line is

    name: expression
    name(p1; p2; ...): expression

The name may be used by any line below it; with parameters, it is called
with as many arguments, separated by `;`: `f(C; 2)`. Names are letters,
digits, `_` and `.`, starting with a letter (`x2`, `X.moon`); case does not
matter.

Comments stand in braces, anywhere, and nest: `X: Sin(C) {the abscissa}`.
A line with nothing but blanks and comments is empty and evaluates to 0.

Numbers have a decimal point and an exponent marked by a small `e`: `0.5`,
`.5`, `1e3`, `2.5e-4`; a trailing `j` makes them imaginary: `2j`, `1.5e3j`.
Every value is a complex number with 80-bit parts.

)";

// The line break that opens this text matters: it follows the last operator row and makes the
// blank line that ends the Markdown table. Without it the first sentence would be taken for
// another row. The blank line at the end does the same service for the functions' heading.
const char* const Precedence = R"(
A lower level binds more tightly; operators of one level group from left to
right, so `2^3^2` is `(2^3)^2` = 64. A leading minus negates the operand
right after it before any operator applies: `-2^2` is `(-2)^2` = 4; write
`-(2^2)` for -4. Word operators (`and`, `or`, `xor`) stand between blanks.
Comparisons and logic give 1 or 0.

)";

// Starts with a line break for the same reason, as it follows the last row of the variables'
// table. The names and rules told here are plain text, not drawn from a registry, so a change in
// what a plot reads has to be repeated here.
const char* const PlotEquations = R"(
## What a plot reads

A plot runs the counter `C` and evaluates, at each point, the equations
named `X` and `Y` (the point's position, within the axes' limits) and
`Red`, `Green` and `Blue` (the colour of the segment ending there, each
rounded, 0 to 255; at least one of them must be there). A point whose
colour is black lifts the pen. Any other line is a helper the five may call.

Further curves take the same names with a point and a name of their own:
`X.moon`, `Y.moon` and at least one of `Red.moon`, `Green.moon` and
`Blue.moon`. The plot draws the main curve first, then each further curve
in the order its `X.` line stands, the counter run again from its start for
each; a curve that lacks its `Y.` line or every colour is an error naming
what is missing (`"Y.moon" function not defined`).

A line whose expression is a number alone, `k: 3`, is a parameter: the
window's View > Parameters gives it a slider over the range that a comment
in the line writes as `{FROM..TO}` (`k: 3 {1..8}`), else from 0 to twice
its value; moving the slider writes the number into the line.
)";

// What a user porting a model from C's math library, or another expression
// engine, would not expect: the language's own behaviours, kept on purpose.
const char* const Differences = R"(
## Differences from other libraries

Every built-in is within a few ulps of the true value where that value is an
ordinary number (docs/accuracy.md has the measured figures), with these
behaviours of the language itself:

- `Sqrt` of a negative real number is the principal power `x^0.5`: `Sqrt(-4)`
  is `2j` plus a real part of about -5.0E-20 (the cosine of the rounded pi/2),
  not exactly `2j`. Off the real axis the real part is exact:
  `Sqrt(-4 + 1e-30j)` is `2.5e-31 + 2j`.
- `Exp`, `Sinh`, `Cosh` and `Tanh` of x, and `Sin`, `Cos` and `Tan` of an
  imaginary part y, overflow where e^abs(x) or e^abs(y) does, above about
  11356.5, even where the true value (`Tanh` is 1 there) is an ordinary number.
- `Sin` and `Cos` give 0 for arguments of magnitude 2^63 (9.22E18) or more, and
  `Tan` there fails with "Invalid floating point operation".
- On the branch cuts the result does not depend on the sign of a zero part:
  `Asin(2)` is `pi/2 - 1.3169578969j` and `Asin(-2)` is `-pi/2 + 1.3169578969j`,
  `ACos(2)` is `1.3169578969j` and `ACos(-2)` is `pi - 1.3169578969j`,
  `ATan(2j)` is `pi/2 + 0.5493061443j` and `ATan(-2j)` is
  `-pi/2 - 0.5493061443j`, `Ln(-1)` is `pi j` and `Sqrt(-4)` about `2j`.
- Division by zero is the invalid operation 0/0 of the quotient's formula:
  `1/0` fails with "Invalid floating point operation"; `Ln(0)`, `0^-1` and
  `ATan(1j)` fail with "Floating point division by zero".
- `x\0` is 0, without an error; `x\y` is `x - q*y` with q the rounded
  quotient x/y truncated, so its last digits follow the rounding of `q*y` (C's
  `fmod` is exact),
  and a quotient beyond the 32-bit range fails. `Round` and `Odd` fail beyond
  that range too.
- `If` is an ordinary function: all three arguments are evaluated first, so
  `If(1; 2; Ln(0))` fails although it would choose 2.
- A power to an integral exponent is computed by repeated squaring: exact where
  the result is (`2^10`, `(-2)^3`), but its error grows with the exponent
  (about 5E4 ulps for `0.999^-1000000`); an integral exponent beyond the 32-bit
  range fails. Complex powers are `Exp(b*Ln(a))`.
- `Sinc(x)` is `Sin(pi*x)/(pi*x)` with `pi*x` rounded first: `Sinc(1)` is about
  -1.6E-20, not 0, and near the other integers its error grows likewise;
  `Sinc(0)` fails (0/0).
- The complex product and quotient are the textbook formulas without scaling: a
  part that is the difference of two nearly equal products keeps only the
  digits of that difference, and a divisor whose square overflows (magnitude
  above about 1.09E2466) fails. `Abs` and `Ln` overflow there too.
)";

} // namespace

std::string LanguageReference()
{
    // A pair of its own, so the tables show what a newly bound evaluator registers and not the
    // state of one in use. It has to stay alive while evaluator refers into it. Nothing is
    // evaluated: only names, levels and counts are read.
    TBoundModel model;
    const TkvMathEvaluator& evaluator = model.Evaluator;
    std::ostringstream text;
    text << Syntax << "## Operators\n\n| level | operator | meaning |\n|---|---|---|\n";
    // The columns follow the order of the heading row written just before: level, operator,
    // meaning. The meanings call the left operand a and the right one b.
    ForEach(evaluator.Operators(), [&](const TOperator& o) {
        text << "| " << o.Level() << " | " << Code(o.Name()) << " | " << Meaning(o.Name()) << " |\n";
    });
    text << Precedence << "## Functions\n\n| function | meaning |\n|---|---|\n";
    // The whole call is marked as code, not the name alone: If, with three parameters, becomes
    // "If(a; b; c)" beside "b if a is not 0, else c".
    ForEach(evaluator.Functions(), [&](const TFunction& f) {
        text << "| " << Code(f.Name() + "(" + Arguments(f.ParamCount()) + ")") << " | " << Meaning(f.Name()) << " |\n";
    });
    // The leading line break closes the functions' table before this sentence.
    text << "\nThe arguments are complex; where only a real number makes sense, an\n"
            "imaginary part other than 0 is the error \"Number must be real\".\n"
            "\n## Constants\n\n| constant | meaning |\n|---|---|\n";
    ForEach(evaluator.Constants(), [&](const TConstant& c) {
        text << "| " << Code(c.Name()) << " | " << Meaning(c.Name()) << " |\n";
    });
    text << "\n## Variables\n\nRead live from the settings fields as of the last plot, save or load.\n\n"
            "| variable | meaning |\n|---|---|\n";
    // These rows come from the bindings of the model, so a setting added to the document's table
    // appears here without a change to this function; its meaning still has to be written.
    ForEach(evaluator.Variables(), [&](const TVariable& v) {
        text << "| " << Code(v.Name()) << " | " << Meaning(v.Name()) << " |\n";
    });
    text << PlotEquations << Differences;
    return text.str();
}

// Works in one direction only: a registered name without a meaning is returned, while a meaning
// whose name is no longer registered goes unnoticed. The names come out by registry, operators
// first, and within each in its own order.
std::vector<std::string> UndescribedNames()
{
    TBoundModel model;
    const TkvMathEvaluator& evaluator = model.Evaluator;
    std::vector<std::string> missing;
    // Generic because the four registries hold items of different types; all it needs of an item
    // is Name().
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
