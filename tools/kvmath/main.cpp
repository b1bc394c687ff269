// kvmath: evaluate, check, inspect, plot and convert math models from scripts.
#include "tools/kvmath/Commands.h"
#include "tools/kvmath/Session.h"

#include <cstring>
#include <iostream>
#include <map>

namespace {

struct TCommand {
    int (*Run)(const TArguments&);
    const char* Usage;
};

const std::map<std::string, TCommand> Commands = {
    {"eval", {EvalCommand, "kvmath eval [--digits N] [--set NAME=VALUE]... MODEL\n"
                           "  Prints NAME = (re,im) for every named equation without parameters.\n"}},
    {"build", {BuildCommand, "kvmath build MODEL\n"
                             "  Builds every line; prints line, status, position, classes and message.\n"}},
    {"tree", {TreeCommand, "kvmath tree MODEL\n  Prints the simplified model: registries and compiled equations.\n"}},
    {"plot", {PlotCommand, "kvmath plot [--size WxH] [--set NAME=VALUE]... MODEL -o OUT.png\n"
                           "  Draws the curve of X and Y coloured by Red, Green and Blue.\n"}},
    {"show", {ShowCommand, "kvmath show MODEL.mat\n  Prints the seven settings and the model lines of a file.\n"}},
    {"write", {WriteCommand, "kvmath write OUT.mat [--model TEXTFILE] [--CounterStart V] [--CounterEnd V]\n"
                             "    [--CounterResolution N] [--XAxisStart V] [--XAxisEnd V] [--YAxisStart V]\n"
                             "    [--YAxisEnd V]\n  Writes a model file; settings not given are 0.\n"}},
};

void Usage(std::ostream& out)
{
    out << "Usage: kvmath COMMAND [OPTIONS]... (kvmath COMMAND --help for one command)\n"
           "MODEL is a .mat file or a text file of one equation per line; - reads standard input.\n"
           "Numbers use '.' as the decimal point.\n\n";
    for (const auto& [name, command] : Commands)
        out << command.Usage;
}

bool WantsHelp(const TArguments& args)
{
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        Usage(std::cout);
        return 0;
    }
    const auto command = Commands.find(name);
    if (command == Commands.end()) {
        std::cerr << "kvmath: unknown command '" << name << "' (kvmath --help lists them)\n";
        return 2;
    }
    const TArguments args(argv + 2, argv + argc);
    if (WantsHelp(args)) {
        std::cout << "Usage: " << command->second.Usage;
        return 0;
    }
    try {
        return command->second.Run(args);
    } catch (const std::exception& e) { // usage errors, and anything else that ends the command
        std::cerr << "kvmath: " << e.what() << '\n';
    }
    return 2;
}
