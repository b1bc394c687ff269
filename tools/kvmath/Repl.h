#pragma once

#include "tools/kvmath/CommandLine.h"

namespace kv {

// The interactive session: each line read is a model line, kept with the
// others as the model grows (a line that names an equation already there
// takes its place), or a bare expression, evaluated against the model; the
// values are printed, an error with a caret under its column. Commands start
// with ":" (:help lists them). On a terminal the lines are edited and kept in
// a history (libedit; ~/.kvmath_history); elsewhere they are read as they
// come, without prompts. Ends at the end of input (Ctrl+D) or :quit.
int ReplCommand(const TParsedCommand& args);

// Whether `kvmath` alone starts the session: standard input and output are a terminal.
bool InteractiveTerminal();

} // namespace kv
