#pragma once

#include "tools/kvmath/CommandLine.h"

#include <string>

namespace kv {

class TSession;

// The options that several commands share, read from their parsed command line.

// The model operand (none when the command may go without), then the --set
// assignments in their order.
void LoadModel(const TParsedCommand& args, TSession& session);
// --digits: significant digits, 1 to 21 (15).
int DigitsOption(const TParsedCommand& args);
// --seed: Rand's sequence starts there (as the window's does when not given).
void SeedOption(const TParsedCommand& args);
// A plot or a table needs a counter resolution of at least 1; throws TModelError.
// ("the counter resolution 0 gives no points to plot": purpose "to plot").
void RequirePoints(const TSession& session, const std::string& purpose);
// --timeout: the seconds a command may run, 0 for no limit.
double TimeoutOption(const TParsedCommand& args);

// The table entries of those options, for the command table.
extern const TOptionSpec SetOption;
extern const TOptionSpec SeedSpec;
extern const TOptionSpec TimeoutSpec;
extern const TOptionSpec DigitsSpec;
extern const TOptionSpec RawOption;

} // namespace kv
