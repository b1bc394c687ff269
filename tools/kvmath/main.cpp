// kvmath: evaluate, check, inspect, plot and convert math models from scripts.
#include "tools/kvmath/CommandLine.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/Repl.h"

#include <csignal>
#include <iostream>

namespace kv {

namespace {

// --help or --version by any unambiguous prefix ("--vers"), as the commands'
// options go by theirs; "" for a word that is neither.
std::string TopLevelOption(const std::string& word)
{
    if (word == "-h")
        return "--help";
    for (const std::string option : {"--help", "--version"}) {
        if (word.size() > 2 && option.starts_with(word))
            return option;
        if (word.starts_with(option + "="))
            throw TUsageError("option '" + option + "' takes no value (kvmath --help lists the options)");
    }
    return "";
}

int RunCommand(const std::string& name, const std::vector<std::string>& words)
{
    const std::string option = TopLevelOption(name);
    if (option == "--help") {
        PrintHelp(std::cout);
        return ExitSuccess;
    }
    if (option == "--version") {
        PrintVersion(std::cout);
        return ExitSuccess;
    }
    if (name.starts_with('-'))
        throw TUsageError("unrecognized option '" + name + "' (kvmath --help lists the options)");
    const TCommandSpec* command = FindCommand(name);
    if (!command)
        throw TUsageError("unknown command '" + name + "' (kvmath --help lists them)");
    const TParsedCommand parsed = ParseCommand(*command, words);
    if (parsed.Has("help")) {
        PrintCommandHelp(*command, std::cout);
        return ExitSuccess;
    }
    return command->Run(parsed);
}

// The command's code, unless its output could not be written in the end.
int Run(int argc, char** argv)
{
    try {
        const int code = argc < 2 ? RunCommand("repl", {}) // kvmath alone, on a terminal
                                  : RunCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
        CloseStandardOutput();
        return code;
    } catch (const TToolError& e) {
        PrintError(e.what());
        return e.Code;
    }
}

} // namespace

} // namespace kv

int main(int argc, char** argv)
{
    if (argc < 2 && !kv::InteractiveTerminal()) {
        kv::PrintUsageHint(std::cerr);
        return kv::ExitUsageError;
    }
    try {
        return kv::Run(argc, argv);
    } catch (const kv::TInterrupted&) {
        std::cout.flush();
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    } catch (const std::exception& e) { // anything else that ends the command
        kv::PrintError(e.what());
    }
    return kv::ExitUsageError;
}
