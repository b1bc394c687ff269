#include "app/document/MathModel.h"
#include "app/export/Export.h"
#include "tools/kvmath/CommandLine.h"
#include "tools/kvmath/Commands.h"

namespace kv {

namespace {

const TOptionSpec SetOption{"set", 0, "NAME=VALUE",
                            "give a bound variable a value: C, C_start, C_end, C_resol, X_start, X_end, Y_start or "
                            "Y_end (any letter case); repeatable"};
const TOptionSpec RawOption{"raw", 0, "", "keep the model text's bytes as they are, in and out"};

// write's --CounterStart and the like: one for each saved setting.
std::vector<TOptionSpec> WriteOptions()
{
    std::vector<TOptionSpec> options = {
        {"model", 0, "FILE", "the model: a text file of equations, or a .mat file's model and settings"}};
    for (const TModelSetting& setting : TMathModel::Settings)
        options.push_back({setting.Name, 0, setting.Integer ? "N" : "VALUE",
                           std::string("the saved setting ") + setting.Name + " (" +
                               FormatSetting(setting, setting.Design) + " when not given)"});
    options.push_back(RawOption);
    return options;
}

// "png (PNG image), svg (SVG drawing), ..."
std::string ExportFormatList()
{
    std::string list;
    for (const TExportFormatSpec& format : ExportFormats())
        list += (list.empty() ? "" : ", ") + format.Name + " (" + format.Description + ")";
    return list;
}

} // namespace

const std::vector<TCommandSpec>& Commands()
{
    static const std::vector<TCommandSpec> commands = {
        {"eval",
         {"MODEL"},
         "Print NAME = (re,im) for every named equation without parameters.",
         {{"digits", 0, "N", "significant digits of each value, 1 to 21 (15)"}, SetOption, RawOption},
         EvalCommand},
        {"build",
         {"MODEL"},
         "Build every line; print its number, status, position, character classes and message.",
         {SetOption, RawOption},
         BuildCommand},
        {"tree",
         {"MODEL"},
         "Print the simplified model: the registries and the compiled equations.",
         {SetOption, RawOption},
         TreeCommand},
        {"plot",
         {"MODEL"},
         "Draw the curve of X and Y, coloured by Red, Green and Blue, into a file of one of the formats of --format.",
         {{"output", 'o', "FILE", "the file to write; its extension (" + ExportExtensionNames() + ") names the format"},
          {"format", 0, "FORMAT", ExportFormatList() + "; whatever the extension (" + ExportFormats().front().Name +
                                      " for -o -)", ExportFormatNames()},
          {"size", 0, "WxH", "the plot area in pixels, each side 1 to 16384 (421x136)"},
          {"keep-partial", 0, "",
           "when the plot fails midway, write what was drawn before the error (without it a failed plot writes no "
           "file and leaves an existing one as it was)"},
          {"threads", 0, "N",
           "threads that evaluate the points, 1 to 256; the picture is the same (the machine's cores; 1 when the "
           "model calls Rand)"},
          SetOption,
          RawOption},
         PlotCommand},
        {"show",
         {"MODEL"},
         "Print the seven settings and the lines of a model.",
         {RawOption},
         ShowCommand},
        {"write", {"OUT.mat"}, "Write a model file; settings not given take the design values.", WriteOptions(),
         WriteCommand},
        {"help",
         {"TOPIC"},
         "Print a reference: \"language\", the equation language (the text of the window's Help > Equation "
         "language).",
         {},
         HelpCommand},
    };
    return commands;
}

} // namespace kv
