#pragma once

#include <string>
#include <vector>

using TArguments = std::vector<std::string>;

// Each command takes the words after its name and returns the exit code:
// 0 success, 1 an evaluation or plot error, 2 bad usage or unusable input
// (reported by throwing TUsageError).
int EvalCommand(const TArguments& args);
int BuildCommand(const TArguments& args);
int TreeCommand(const TArguments& args);
int PlotCommand(const TArguments& args);
int ShowCommand(const TArguments& args);
int WriteCommand(const TArguments& args);
