#pragma once

#include <string>
#include <vector>

namespace kv {

class TkvMathEvaluator;

// The reference of the equation language as Markdown: the syntax of a line,
// comments, numbers, the operators by precedence, every built-in function and
// constant, the variables the application binds, and the equations a plot
// reads. Names, arities and precedence levels come from the registries of an
// application's evaluator; only the one-line meanings come from a table here.
std::string LanguageReference();

// The registered names (of an application's evaluator) that the table of
// meanings does not describe: none, or the reference would be incomplete.
std::vector<std::string> UndescribedNames();

} // namespace kv
