#pragma once

#include "app/document/BoundModel.h"
#include "kvMath/core/Strings.h"
#include "tools/kvmath/LocaleText.h"

#include <climits>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A model as the application holds it: the bound document and evaluator, and
// the model's lines; with the name messages give its source.
class TSession : public TBoundModel {
public:
    explicit TSession(const TLocaleText& text);

    // A model file (a name ending in .mat, or a first byte 0xFF) or a text file
    // of one equation per line in the user's encoding, which holds no NUL; "-"
    // reads standard input. A text model gets the design settings, as a new
    // model file does.
    void Load(const std::string& argument);
    // No model file: the design settings, as a text model gets them.
    void LoadNothing();
    // A line given on the command line (the number-th -e), in the user's
    // encoding, after the model's; messages place it as "<-e>:NUMBER".
    void AddLine(const std::string& text, int number);
    // The user's text as model text; a character it cannot hold throws
    // TModelError at where and its column.
    std::string ToModel(const std::string& text, const std::string& where) const;
    // NAME=VALUE: a bound variable (whatever its letter case) takes a real
    // value; any other name becomes a variable the model may use, real or
    // complex (2+3j, -1.5j). A name the language gives a meaning is refused.
    void Set(const std::string& assignment);

    // "SOURCE:LINE:COLUMN", or "SOURCE:LINE" without a column: where a message points.
    std::string Where(int line, int column = 0) const;
    // Rebuilds the equations from the lines; a line that does not build
    // throws TModelError at its place, with the compiler's message. A
    // variable of --set that an equation's name would be hidden by is refused.
    void Rebuild();

    TStringList Lines;
    const TLocaleText& Text;
    std::string Source;

private:
    void SetHostVariable(const std::string& name, const std::string& value);

    int FFileLines = INT_MAX; // every line is the file's while it loads
    std::vector<int> FArgumentLines; // the -e numbers of the lines after the file's
    struct THostVariable {
        std::string Name;
        TComplex Value;
    };
    std::deque<THostVariable> FHostVariables; // what the variables of --set read; never moves
};

// Whether a line is a model line (a head before a ":") or a bare expression.
bool HasHead(std::string_view line);

// Lines of a text: a final line break makes no extra line, and a carriage
// return that ends a line is dropped.
std::vector<std::string> SplitLines(const std::string& text);

// The whole of a file, or of standard input for "-"; throws TFileError.
std::string ReadInput(const std::string& argument);
long double NumberArgument(const std::string& what, const std::string& text);
int32_t IntegerArgument(const std::string& what, const std::string& text);
// The option's text as the setting's value: an integer for the resolution.
long double SettingArgument(const TModelSetting& setting, const std::string& what, const std::string& text);

} // namespace kv
