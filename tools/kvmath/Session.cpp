/*
 * Turns the command line's model text into the lines, settings and variables that an engine
 * evaluates, and names the source of each line in messages. Load or LoadNothing comes first, as it
 * fixes how many lines belong to the file; AddLine then appends further ones, Set stores values,
 * and Rebuild compiles the lines and checks the variables against the equations. Where undoes the
 * joining, mapping a line of the whole list back to the file or to its -e number. Bad model text
 * leaves as a TModelError whose message already carries its place.
 */
#include "tools/kvmath/Session.h"

#include "app/document/ModelMemory.h"
#include "kvMath/core/Names.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/model/Rebuild.h"
#include "tools/kvmath/Errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace kv {

TSession::TSession(const TLocaleText& text) : Text(text)
{
    // Reading a model file fills Lines through this pointer, so Lines.Count() is right as soon as
    // ReadFromStream returns.
    Document.Model = &Lines;
    // The engine says nothing unasked: what it has for the user is printed here.
    Evaluator.OnShowMessage = [](TEquation*, const std::string& message) { PrintError(message); };
}

std::string ReadInput(const std::string& argument)
{
    if (argument == "-") {
        std::string text(std::istreambuf_iterator<char>(std::cin), {});
        if (std::cin.bad())
            throw TFileError(StandardInputName, errno);
        return text;
    }
    struct stat status;
    // A directory can be opened for reading on Linux and fails only when read, so it is recognised
    // first and reported as EISDIR.
    if (::stat(argument.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        throw TFileError(argument, EISDIR);
    // Cleared so that the errno reported below comes from the open, not from an earlier call such
    // as a failed stat.
    errno = 0;
    std::ifstream in(argument, std::ios::binary);
    if (!in)
        throw TFileError(argument, errno);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad())
        throw TFileError(argument, errno);
    return text;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A last line without a break has end == text.size(), so start passes the size and the
        // loop ends: "a\r\nb" gives "a" and "b", and "\n\n" gives two empty lines.
        start = end + 1;
    }
    return lines;
}

namespace {

// A name ending in .mat (any letter case) means a model file, whatever it holds.
bool NamesModelFile(const std::string& argument)
{
    return argument.size() > 4 && SameText(std::string_view(argument).substr(argument.size() - 4), ".mat");
}

} // namespace

std::string TSession::Where(int line, int column) const
{
    std::string where = line > FFileLines
                            ? "<-e>:" + std::to_string(FArgumentLines[static_cast<std::size_t>(line - FFileLines - 1)])
                            : Source + ':' + std::to_string(line);
    if (column > 0)
        where += ':' + std::to_string(column);
    return where;
}

// What some editors write at the start of a UTF-8 file, meaning nothing.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

void TSession::Load(const std::string& argument)
{
    Source = argument == "-" ? StandardInputName : argument;
    std::string content = ReadInput(argument);
    try {
        RefuseOversizedModel(content.size(), LineCount(content)); // a model file's lines are measured as read
    } catch (const Exception& e) {
        throw TModelError(Source + ": " + e.Message());
    }
    if (NamesModelFile(argument) || (!content.empty() && static_cast<unsigned char>(content[0]) == 0xFF)) {
        std::istringstream in(content);
        try {
            Document.ReadFromStream(in);
        } catch (const Exception& e) {
            throw TModelError(Source + ": " + e.Message());
        }
        FFileLines = Lines.Count();
        return;
    }
    if (content.starts_with(ByteOrderMark))
        content.erase(0, ByteOrderMark.size());
    const std::vector<std::string> lines = SplitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        // The position found is a 0-based byte offset; the reported column is 1-based and counted
        // without the byte order mark.
        if (const std::size_t nul = lines[i].find('\0'); nul != std::string::npos)
            throw TModelError(Where(line, static_cast<int>(nul + 1)) + ": a text model holds no NUL character");
        try {
            Lines.Add(Text.ToModel(lines[i]));
        } catch (const TLocaleTextError& e) {
            throw TModelError(Where(line, e.Column) + ": " + e.Message);
        }
    }
    Document.SetDesignDefaults();
    // Set only now that all the file's lines are in; a line added before this would be counted as
    // the file's and shift the places of later ones.
    FFileLines = Lines.Count();
}

void TSession::LoadNothing()
{
    Source = "<-e>";
    FFileLines = 0;
    Document.SetDesignDefaults();
}

std::string TSession::ToModel(const std::string& text, const std::string& where) const
{
    try {
        return Text.ToModel(text);
    } catch (const TLocaleTextError& e) {
        throw TModelError(where + ':' + std::to_string(e.Column) + ": " + e.Message);
    }
}

void TSession::AddLine(const std::string& text, int number)
{
    // The conversion can throw, and does so before either list grows, so Lines and FArgumentLines
    // stay in step for Where.
    Lines.Add(ToModel(text, "<-e>:" + std::to_string(number)));
    FArgumentLines.push_back(number);
}

void TSession::Rebuild()
{
    const TRebuildResult built = RebuildEquations(Evaluator, Lines);
    if (!built.Ok()) {
        const TEquation& failed = *Evaluator.Equations().Items(built.ErrorLine - 1);
        throw TModelError(Where(built.ErrorLine, built.ErrorColumn) + ": " + failed.Message());
    }
    // Checked here and not in SetHostVariable because the equations' names are known only once the
    // lines are built.
    for (const THostVariable& variable : FHostVariables) {
        if (Evaluator.Equations().IndexOf(variable.Name) >= 0)
            throw TUsageError("--set: '" + variable.Name + "' is an equation of the model, which a variable would hide");
    }
}

long double NumberArgument(const std::string& what, const std::string& text)
{
    long double value = 0;
    if (!ParseNumber(text, value))
        throw TUsageError(what + ": '" + text + "' is not a valid number");
    return value;
}

int32_t IntegerArgument(const std::string& what, const std::string& text)
{
    int32_t value = 0;
    if (!ParseInteger(text, value))
        throw TUsageError(what + ": '" + text + "' is not a valid integer");
    return value;
}

long double SettingArgument(const TModelSetting& setting, const std::string& what, const std::string& text)
{
    return setting.Integer ? IntegerArgument(what, text) : NumberArgument(what, text);
}

namespace {

// A number, or a complex one: "2", "-1.5j", "2+3j", "1e-3-2e4j".
bool ParseComplex(const std::string& text, TComplex& value)
{
    long double real = 0, imag = 0;
    if (ParseNumber(text, real)) {
        value = Complex(real, 0);
        return true;
    }
    if (text.size() < 2 || text.back() != 'j')
        return false;
    const std::string body = text.substr(0, text.size() - 1);
    // The sign that starts the imaginary part: not the first character, nor an exponent's.
    std::size_t sign = body.size();
    // Scans from the end: "1e-3-2e4j" stops at sign == 5, splitting into "1e-3" and "-2e4", as the
    // "-" at index 2 follows an "e". Staying above 1 keeps body[sign - 2] in range and leaves a
    // leading sign to the number, so "-1.5j" has no real part.
    while (sign > 1 && !((body[sign - 1] == '+' || body[sign - 1] == '-') && body[sign - 2] != 'e' && body[sign - 2] != 'E'))
        --sign;
    if (sign <= 1)
        return ParseNumber(body, imag) && (value = Complex(0, imag), true);
    if (!ParseNumber(body.substr(0, sign - 1), real) || !ParseNumber(body.substr(sign - 1), imag))
        return false;
    value = Complex(real, imag);
    return true;
}

// Letters, digits and "_", starting with a letter: what an equation can name.
bool IsName(const std::string& name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front())))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

} // namespace

bool HasHead(std::string_view line)
{
    // A ":" inside braces does not make a head, and a "}" with nothing open is ignored: "{a:b}" is
    // an expression, "}a:b" a model line.
    int depth = 0;
    for (const char c : line) {
        if (c == '{')
            ++depth;
        else if (c == '}' && depth > 0)
            --depth;
        else if (c == ':' && depth == 0)
            return true;
    }
    return false;
}

void TSession::Set(const std::string& assignment)
{
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        throw TUsageError("--set takes NAME=VALUE, not '" + assignment + "'");
    const std::string name = assignment.substr(0, equals), value = assignment.substr(equals + 1);
    // The counter and the model settings are tried first, so their names never become host
    // variables; the value is all that follows the first "=".
    if (SameText(name, CounterVariable)) {
        Document.Counter = NumberArgument(name, value);
        return;
    }
    for (const TModelSetting& setting : TMathModel::Settings) {
        if (SameText(name, setting.Variable)) {
            Document.SetValue(setting, SettingArgument(setting, name, value));
            return;
        }
    }
    SetHostVariable(name, value);
}

void TSession::SetHostVariable(const std::string& name, const std::string& value)
{
    if (!IsName(name))
        throw TUsageError("--set: '" + name + "' is no name (letters, digits and _, starting with a letter)");
    if (Evaluator.Constants().IndexOf(name) >= 0)
        throw TUsageError("--set: '" + name + "' is a constant of the language");
    if (Evaluator.Functions().IndexOf(name) >= 0)
        throw TUsageError("--set: '" + name + "' is a function of the language");
    TComplex number;
    if (!ParseComplex(value, number))
        throw TUsageError(name + ": '" + value + "' is not a valid number (real, or complex as 2+3j)");
    for (THostVariable& variable : FHostVariables) {
        if (SameText(variable.Name, name)) {
            variable.Value = number;
            return;
        }
    }
    // The engine reads the number through the two addresses given below, so the element must stay
    // put: emplace_back on a deque moves no element, and setting a name again overwrites Value in
    // place above.
    THostVariable& variable = FHostVariables.emplace_back(THostVariable{name, number});
    Evaluator.Variables().Add(name, &variable.Value.Real, &variable.Value.Imag);
}

} // namespace kv
