#pragma once

#include "app/document/BoundModel.h"
#include "kvMath/core/Strings.h"

#include <stdexcept>
#include <string>

// A mistake on the command line or an input that cannot be used: one line on
// standard error and exit code 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A model as the application holds it: the bound document and evaluator, and
// the model's lines.
class TSession : public TBoundModel {
public:
    TSession();

    // A model file (a name ending in .mat, or a first byte 0xFF) or a text file
    // of one equation per line, which holds no NUL; "-" reads standard input.
    // A text model gets the design settings: counter 0 to 99 in 100 points,
    // both axes -1 to 1.
    void Load(const std::string& argument);
    // NAME=VALUE for one of the bound variables, whatever its letter case.
    void Set(const std::string& assignment);

    TStringList Lines;
};

// Lines of a text: a final line break makes no extra line, and a carriage
// return that ends a line is dropped.
std::vector<std::string> SplitLines(const std::string& text);

std::string ReadInput(const std::string& argument);
long double NumberArgument(const std::string& what, const std::string& text);
int32_t IntegerArgument(const std::string& what, const std::string& text);
// The option's text as the setting's value: an integer for the resolution.
long double SettingArgument(const TModelSetting& setting, const std::string& what, const std::string& text);
