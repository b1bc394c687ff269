#include "tools/kvmath/Session.h"

#include "kvMath/core/Names.h"
#include "kvMath/core/NumberText.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

TSession::TSession()
{
    Document.Model = &Lines;
}

std::string ReadInput(const std::string& argument)
{
    if (argument == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream in(argument, std::ios::binary);
    if (!in || std::filesystem::is_directory(argument))
        throw TUsageError("cannot open " + argument);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad())
        throw TUsageError("cannot read " + argument);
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

void TSession::Load(const std::string& argument)
{
    const std::string content = ReadInput(argument);
    if (NamesModelFile(argument) || (!content.empty() && static_cast<unsigned char>(content[0]) == 0xFF)) {
        std::istringstream in(content);
        try {
            Document.ReadFromStream(in);
        } catch (const Exception& e) {
            throw TUsageError(argument + ": " + e.Message());
        }
        return;
    }
    const std::vector<std::string> lines = SplitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\0') != std::string::npos)
            throw TUsageError(argument + ": a text model holds no NUL character (line " + std::to_string(i + 1) + ")");
    }
    for (const std::string& line : lines)
        Lines.Add(line);
    Document.SetDesignDefaults();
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

void TSession::Set(const std::string& assignment)
{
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
