/*
 * Turns the words after a command's name into options and operands, and prints the help texts,
 * both from the same TCommandSpec table. ParseCommand builds getopt_long's tables from a spec,
 * scans the words, maps each result back to its TOptionSpec and then checks the number of
 * operands. Commands read the outcome through Has, Last and All. The printing functions walk the
 * same specs, so an option added to the table is parsed and documented with no change here. The
 * scan uses getopt_long's global variables, so two scans must not run at once.
 */
#include "tools/kvmath/CommandLine.h"

#include "kvMath/core/Names.h"
#include "tools/kvmath/Errors.h"

#include <getopt.h>

#include <algorithm>
#include <cstdint>

namespace kv {

// Ask by the long name: ParseCommand stores that one even when the user typed the letter or an
// abbreviation.
bool TParsedCommand::Has(const std::string& name) const
{
    return std::any_of(Options.begin(), Options.end(), [&](const auto& o) { return o.first == name; });
}

// Searches from the back, so --digits=5 --digits=9 gives "9". An option given with an empty value
// returns that empty string, not the fallback.
std::string TParsedCommand::Last(const std::string& name, const std::string& fallback) const
{
    for (auto o = Options.rbegin(); o != Options.rend(); ++o) {
        if (o->first == name)
            return o->second;
    }
    return fallback;
}

// Keeps duplicates, which is what lets a repeatable option such as --set apply each of its values;
// the result is empty when the option was not given.
std::vector<std::string> TParsedCommand::All(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [option, value] : Options) {
        if (option == name)
            values.push_back(value);
    }
    return values;
}

// The name must match exactly, letter case included; null means there is no such command. The
// pointer leads into the table of Commands(), which the caller does not own.
const TCommandSpec* FindCommand(const std::string& name)
{
    for (const TCommandSpec& command : Commands()) {
        if (command.Name == name)
            return &command;
    }
    return nullptr;
}

namespace {

std::string Joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

// Every command answers --help.
const TOptionSpec HelpOption{"help", 'h', "", "show this help and exit"};

// getopt_long reports a long option by its index plus this, a short one by its letter.
constexpr int LongOptionBase = 256;

std::vector<TOptionSpec> OptionsOf(const TCommandSpec& command)
{
    std::vector<TOptionSpec> options = command.Options;
    // Appended last, so the indexes of the command's own options stay as they are in its spec.
    options.push_back(HelpOption);
    return options;
}

std::string HelpHint(const TCommandSpec& command)
{
    return " (kvmath " + command.Name + " --help lists the options)";
}

// The option that getopt_long returned as c.
const TOptionSpec& OptionOf(const std::vector<TOptionSpec>& options, int c)
{
    // A long-only option arrives as 256 plus its index, beyond the range of a letter: 258 is
    // options[2].
    if (c >= LongOptionBase)
        return options[static_cast<std::size_t>(c - LongOptionBase)];
    return *std::find_if(options.begin(), options.end(), [c](const TOptionSpec& o) { return o.Short == c; });
}

// What getopt_long refused, said as GNU tools say it; word is where it stopped.
std::string Refusal(int c, const std::vector<TOptionSpec>& options, const std::string& word)
{
    const std::string letter(1, static_cast<char>(optopt));
    if (!word.starts_with("--"))
        return c == ':' ? "option requires a value -- '" + letter + "'" : "invalid option -- '" + letter + "'";
    if (c == ':')
        return "option '" + word + "' requires a value";
    if (optopt)
        return "option '--" + OptionOf(options, optopt).Name + "' takes no value";
    return "unrecognized or ambiguous option '" + word + "'";
}

// A value among the option's choices, spelt as the choice is; a usage error otherwise.
std::string Chosen(const TOptionSpec& o, const std::string& value)
{
    // The stored value takes the table's spelling, so --format=JSON becomes "json" and the
    // commands can compare it exactly.
    for (const std::string& choice : o.Choices) {
        if (SameText(choice, value))
            return choice;
    }
    throw TUsageError("--" + o.Name + " takes one of " + Joined(o.Choices, ", ") + ", not '" + value + "'");
}

std::string Count(std::size_t n, const char* word) { return std::to_string(n) + ' ' + word + (n == 1 ? "" : "s"); }

} // namespace

TParsedCommand ParseCommand(const TCommandSpec& command, const std::vector<std::string>& words)
{
    // Must outlive the scan: the getopt table points into these names, and OptionOf looks options
    // up in this same order.
    const std::vector<TOptionSpec> options = OptionsOf(command);
    std::vector<option> table;
    std::string shortOptions = ":"; // a missing value is told apart from an unknown option
    for (std::size_t i = 0; i < options.size(); ++i) {
        const TOptionSpec& o = options[i];
        const int hasValue = o.Value.empty() ? no_argument : required_argument;
        // A lettered option returns its letter in both forms, so -o and --output arrive alike. The
        // null flag pointer makes getopt_long return this value instead of storing it.
        table.push_back({o.Name.c_str(), hasValue, nullptr, o.Short ? o.Short : LongOptionBase + int(i)});
        if (o.Short)
            shortOptions += std::string(1, o.Short) + (o.Value.empty() ? "" : ":");
    }
    // getopt_long has no count of the entries; a zeroed one ends the table.
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long takes the first word for the program's name and skips it, so the user's words
    // must start at index 1.
    std::vector<std::string> args = {"kvmath " + command.Name};
    args.insert(args.end(), words.begin(), words.end());
    // The pointers are taken only once args is complete, as adding more strings could move the
    // ones already there.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    TParsedCommand parsed;
    optind = 0; // a fresh scan, in case one ran before
    // Keeps getopt_long from printing its own messages; the wording goes into the TUsageError
    // instead.
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv.data(), shortOptions.c_str(), table.data(), nullptr)) != -1) {
        if (c == '?' || c == ':')
            throw TUsageError(Refusal(c, options, argv[optind - 1]) + HelpHint(command));
        const TOptionSpec& o = OptionOf(options, c);
        // optarg is null for a switch, which is stored with an empty value.
        const std::string value = optarg ? optarg : "";
        parsed.Options.emplace_back(o.Name, o.Choices.empty() ? value : Chosen(o, value));
    }
    // By now getopt_long has moved the operands behind the options, so those from optind on are
    // the operands, in the order given.
    parsed.Operands.assign(argv.begin() + optind, argv.begin() + argc);
    // Help is answered before the operands are counted, so "kvmath plot --help" works without its
    // MODEL. A bad option anywhere in the line has already thrown by then.
    if (parsed.Has(HelpOption.Name))
        return parsed;
    const std::size_t given = parsed.Operands.size();
    // Operands spelt with a leading '[' are optional. For "MODEL", "[EQUATION]..." least is 1, and
    // the closing "..." of the last one lifts the upper limit; for "[MODEL]" alone the range is 0
    // to 1.
    const std::size_t least = static_cast<std::size_t>(std::count_if(
        command.Operands.begin(), command.Operands.end(), [](const std::string& o) { return !o.starts_with('['); }));
    const bool unbounded = !command.Operands.empty() && command.Operands.back().ends_with("...");
    const std::size_t most = unbounded ? SIZE_MAX : command.Operands.size();
    if (given >= least && given <= most)
        return parsed;
    // The four cases read, for example, "1 operand", "at least 1 operand", "at most 1 operand" and
    // "1 to 2 operands".
    const std::string takes = least == most ? Count(least, "operand")
                              : unbounded   ? "at least " + Count(least, "operand")
                              : least == 0  ? "at most " + Count(most, "operand")
                                            : std::to_string(least) + " to " + Count(most, "operand");
    throw TUsageError("kvmath " + command.Name + " takes " + takes + ", not " + std::to_string(given) +
                      HelpHint(command));
}

namespace {

std::string UsageLine(const TCommandSpec& command)
{
    std::string line = "kvmath " + command.Name + " [OPTION]...";
    for (const std::string& operand : command.Operands)
        line += ' ' + operand;
    return line;
}

constexpr std::size_t LineWidth = 79;

// The text in lines of at most LineWidth, broken between words; the first
// line goes on after what already stands (first columns), the others are
// indented to indent.
void PrintWrapped(const std::string& text, std::size_t first, std::size_t indent, std::ostream& out)
{
    std::size_t column = first, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        // The last word has no space after it and ends with the text; start then passes the size
        // and ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::size_t length = end - start;
        // The space before the word counts too: at column 70 a word of 8 letters still fits (79)
        // and one of 9 wraps. When column equals indent the line is still empty, so a word too
        // long for any line is printed whole instead of leaving a blank line before it.
        if (column > indent && column + 1 + length > LineWidth) {
            out << '\n' << std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out << ' ';
            ++column;
        }
        out << text.substr(start, length);
        column += length;
        start = end + 1;
    }
    out << '\n';
}

// "  -o, --output=FILE    text", the option column as wide as GNU tools make it.
void PrintOption(const TOptionSpec& o, std::ostream& out)
{
    // Both forms are 8 characters wide, so the long names line up with or without a letter.
    std::string left = o.Short ? std::string("  -") + o.Short + ", --" : std::string("      --");
    left += o.Name;
    if (!o.Choices.empty())
        left += "={" + Joined(o.Choices, ",") + '}';
    else if (!o.Value.empty())
        left += '=' + o.Value;
    constexpr std::size_t Column = 28;
    // At least two spaces must part the option from its text: a left side of 26 characters gets
    // exactly two, one of 27 sends the text to the next line.
    if (left.size() >= Column - 1)
        left += '\n' + std::string(Column, ' ');
    else
        left += std::string(Column - left.size(), ' ');
    out << left;
    PrintWrapped(o.Help, Column, Column, out);
}

const char* Conventions =
    "MODEL is a .mat model file or a text file of one equation per line. A file\n"
    "named - is standard input, or standard output where a file is written.\n"
    "Model text is read and printed in the locale's encoding (UTF-8 is converted\n"
    "to and from the Windows-1252 of model files; --raw keeps bytes as they are).\n"
    "Numbers use '.' as the decimal point. Messages go to standard error as\n"
    "kvmath: FILE:LINE:COLUMN: message.\n"
    "Files are written whole or not at all: the new content replaces the old one\n"
    "only when complete and on the disk, even when kvmath is killed; a symbolic\n"
    "link's target is written, a replaced file keeps its mode, and a file you may\n"
    "not write is refused as cp refuses it. In a folder that takes no new file, a\n"
    "file you may write is overwritten in place once its content is complete (a\n"
    "kill during that write can leave it incomplete). Standard output gets the\n"
    "content only when the command has succeeded.\n";

void PrintExitStatus(std::ostream& out)
{
    out << "Exit status:\n";
    for (const TExitCodeMeaning& code : ExitCodes) {
        const std::string number = std::to_string(code.Code);
        // Two spaces and the number padded to six put the meaning at column 8, the indent its
        // further lines get.
        out << "  " << number << std::string(6 - number.size(), ' ');
        PrintWrapped(code.Meaning, 8, 8, out);
    }
    PrintWrapped(InterruptedMeaning, 0, 0, out);
}

} // namespace

void PrintCommandHelp(const TCommandSpec& command, std::ostream& out)
{
    out << "Usage: " << UsageLine(command) << '\n';
    PrintWrapped(command.Summary, 0, 0, out);
    out << '\n';
    // OptionsOf adds --help here, while PrintHelp lists it once for all the commands.
    for (const TOptionSpec& o : OptionsOf(command))
        PrintOption(o, out);
}

void PrintHelp(std::ostream& out)
{
    out << "Usage: kvmath COMMAND [OPTION]... OPERAND...\n"
           "Evaluate, check, inspect, plot and convert kvMath models. On a terminal,\n"
           "kvmath alone starts the interactive session (kvmath repl).\n\n"
        << Conventions << "\nCommands:\n";
    // A first pass finds the longest name, so that the second can pad the others and align the
    // usage lines.
    std::size_t nameWidth = 0;
    for (const TCommandSpec& command : Commands())
        nameWidth = std::max(nameWidth, command.Name.size());
    for (const TCommandSpec& command : Commands())
        out << "  " << command.Name << std::string(nameWidth + 2 - command.Name.size(), ' ') << UsageLine(command)
            << '\n';
    out << "\nOptions:\n";
    PrintOption(HelpOption, out);
    // A spec made only for this text: no command carries --version, so ParseCommand refuses it
    // after a command's name.
    PrintOption({"version", 0, "", "show the version and exit"}, out);
    for (const TCommandSpec& command : Commands()) {
        out << "\nkvmath " << command.Name << ":\n";
        PrintWrapped(command.Summary, 0, 0, out);
        for (const TOptionSpec& o : command.Options)
            PrintOption(o, out);
    }
    out << '\n';
    PrintExitStatus(out);
}

void PrintVersion(std::ostream& out) { out << "kvmath (kvMath) " << KV_VERSION << '\n'; }

void PrintUsageHint(std::ostream& out)
{
    out << "Usage: kvmath COMMAND [OPTION]... OPERAND... (kvmath --help lists the commands)\n";
}

} // namespace kv
