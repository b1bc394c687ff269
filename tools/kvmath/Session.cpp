/*
 * Turns command-line arguments into a session's model and settings, with every bad input thrown as
 * a typed error. Load reads the whole input first, then either hands the bytes to Document or
 * splits them into lines, converts each through Text and appends it to Lines. Rebuild compiles
 * Lines into the evaluator's equations, so it has to follow Load. Load sets Source, which Where
 * puts in front of each line and column that a message reports.
 */
#include "tools/kvmath/Session.h"

#include "kvMath/core/Names.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/model/Rebuild.h"
#include "tools/kvmath/Errors.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace kv {

TSession::TSession(const TLocaleText& text) : Text(text)
{
    // The document works on this session's own Lines, the same list that Rebuild compiles.
    Document.Model = &Lines;
}

std::string ReadInput(const std::string& argument)
{
    if (argument == "-") {
        std::string text(std::istreambuf_iterator<char>(std::cin), {});
        if (std::cin.bad())
            throw TFileError(StandardInputName, errno);
        return text;
    }
    // A directory is refused before opening, since on some platforms a stream opens it without
    // complaint and fails only when read.
    struct stat status;
    if (::stat(argument.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        throw TFileError(argument, EISDIR);
    // Cleared so that a failed open does not report an error left by an earlier call.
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
        // Without a final line break, end is text.size(), so start passes the end and the loop
        // stops. "a\r\n\nb" gives "a", "" and "b": empty lines are kept, so an index plus one is
        // the line number in the source.
        start = end + 1;
    }
    return lines;
}

namespace {

// A name ending in .mat (any letter case) means a model file, whatever it holds.
bool NamesModelFile(const std::string& argument)
{
    // The name needs something before the extension: "a.mat" matches, ".mat" alone does not.
    return argument.size() > 4 && SameText(std::string_view(argument).substr(argument.size() - 4), ".mat");
}

} // namespace

std::string TSession::Where(int line, int column) const
{
    std::string where = Source + ':' + std::to_string(line);
    if (column > 0)
        where += ':' + std::to_string(column);
    return where;
}

void TSession::Load(const std::string& argument)
{
    Source = argument == "-" ? StandardInputName : argument;
    const std::string content = ReadInput(argument);
    // The cast matters where char is signed: byte 0xFF would otherwise compare as -1 and never
    // match.
    if (NamesModelFile(argument) || (!content.empty() && static_cast<unsigned char>(content[0]) == 0xFF)) {
        std::istringstream in(content);
        try {
            Document.ReadFromStream(in);
        } catch (const Exception& e) {
            throw TModelError(Source + ": " + e.Message());
        }
        return;
    }
    const std::vector<std::string> lines = SplitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        // Columns count from 1, so a NUL at index 0 is reported at column 1; Where would leave out
        // a column of 0.
        if (const std::size_t nul = lines[i].find('\0'); nul != std::string::npos)
            throw TModelError(Where(line, static_cast<int>(nul + 1)) + ": a text model holds no NUL character");
        try {
            Lines.Add(Text.ToModel(lines[i]));
        } catch (const TLocaleTextError& e) {
            throw TModelError(Where(line, e.Column) + ": " + e.Message);
        }
    }
    Document.SetDesignDefaults();
}

void TSession::Rebuild()
{
    const TRebuildResult built = RebuildEquations(Evaluator, Lines);
    if (built.Ok())
        return;
    // ErrorLine counts from 1 and Items from 0.
    const TEquation& failed = *Evaluator.Equations().Items(built.ErrorLine - 1);
    throw TModelError(Where(built.ErrorLine, built.ErrorColumn) + ": " + failed.Message());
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
    // Both branches convert to long double, which holds any int32_t exactly; the integer branch
    // still rejects text that ParseInteger does not accept.
    return setting.Integer ? IntegerArgument(what, text) : NumberArgument(what, text);
}

void TSession::Set(const std::string& assignment)
{
    // Only the first '=' splits, so "C=1=2" passes "1=2" on to the number parser, and "=5" ends as
    // an unknown variable with an empty name.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        throw TUsageError("--set takes NAME=VALUE, not '" + assignment + "'");
    const std::string name = assignment.substr(0, equals), value = assignment.substr(equals + 1);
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
    throw TUsageError("--set: unknown variable '" + name + "'");
}

} // namespace kv
