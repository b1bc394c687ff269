#pragma once

#include "app/document/BoundModel.h"
#include "kvMath/core/Strings.h"
#include "tools/kvmath/LocaleText.h"

#include <string>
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
    // NAME=VALUE for one of the bound variables, whatever its letter case.
    void Set(const std::string& assignment);

    // "SOURCE:LINE:COLUMN", or "SOURCE:LINE" without a column: where a message points.
    std::string Where(int line, int column = 0) const;
    // Rebuilds the equations from the lines; a line that does not build
    // throws TModelError at its place, with the compiler's message.
    void Rebuild();

    TStringList Lines;
    const TLocaleText& Text;
    std::string Source;
};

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
