#pragma once

#include "tools/kvmath/CommandLine.h"

namespace kv {

// Each command takes its parsed command line and returns the exit code
// (TExitCode); what ends it early is thrown (Errors.h).
int EvalCommand(const TParsedCommand& args);
int TableCommand(const TParsedCommand& args);
int BuildCommand(const TParsedCommand& args);
int TreeCommand(const TParsedCommand& args);
int PlotCommand(const TParsedCommand& args);
int ExtremesCommand(const TParsedCommand& args);
int ShowCommand(const TParsedCommand& args);
int WriteCommand(const TParsedCommand& args);
int HelpCommand(const TParsedCommand& args);

// The help topic of the equation language; the other topics are the commands.
inline constexpr const char* LanguageTopic = "language";

} // namespace kv
