#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// One option of a command: its long name, a short letter or 0, the name of its
// value (none for a switch), its line of help, and the words its value must
// be (any letter case) when it takes only those: help shows them as
// --NAME={a,b,c}, where the shell completion finds them.
struct TOptionSpec {
    std::string Name;
    char Short = 0;
    std::string Value;
    std::string Help;
    std::vector<std::string> Choices = {};
};

// A command's options and operands as given, options in command-line order.
struct TParsedCommand {
    std::vector<std::pair<std::string, std::string>> Options;
    std::vector<std::string> Operands;

    bool Has(const std::string& name) const;
    // The value of the option's last occurrence, or the fallback.
    std::string Last(const std::string& name, const std::string& fallback = "") const;
    // The values of every occurrence, in order.
    std::vector<std::string> All(const std::string& name) const;
};

// A command: what help and the manual page say of it, and what runs it. The
// table of them (CommandTable.cpp) is the one source of the parser, --help,
// the manual page (made from --help) and the shell completion (which reads
// --help).
struct TCommandSpec {
    std::string Name;
    // In order, as the usage line shows them: "MODEL" is required, "[MODEL]"
    // may be left out, and a last "[EQUATION]..." takes any number.
    std::vector<std::string> Operands;
    std::string Summary;
    std::vector<TOptionSpec> Options;
    int (*Run)(const TParsedCommand&);
};

const std::vector<TCommandSpec>& Commands();
const TCommandSpec* FindCommand(const std::string& name);

// The words after the command's name, by the GNU conventions of getopt_long:
// options and operands in any order, "--opt=value" or "--opt value", a long
// option abbreviated to any unambiguous prefix, "-oFILE" or "-o FILE", and
// everything after "--" an operand ("-" alone is an operand). --help is
// answered by Options carrying "help". Mistakes throw TUsageError.
TParsedCommand ParseCommand(const TCommandSpec& command, const std::vector<std::string>& words);

void PrintCommandHelp(const TCommandSpec& command, std::ostream& out);
void PrintHelp(std::ostream& out);
void PrintVersion(std::ostream& out);
// The one line that a command line without a command gets on standard error.
void PrintUsageHint(std::ostream& out);

} // namespace kv
