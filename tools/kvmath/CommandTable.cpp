/*
 * Builds the one table by which commands are parsed, described and run. Each entry joins a name,
 * operands, summary and options to the function that carries the command out. Helpers assemble the
 * parts that depend on other lists: write's options from the model's settings, plot's formats from
 * the export formats, and the options plot and extremes have in common. An entry only announces an
 * option; the function behind it reads the value by the same long name, so the two must change
 * together.
 */
#include "app/document/MathModel.h"
#include "app/export/Export.h"
#include "tools/kvmath/CommandLine.h"
#include "tools/kvmath/CommandOptions.h"
#include "tools/kvmath/Commands.h"
#include "tools/kvmath/Repl.h"

namespace kv {

namespace {

// write's --CounterStart and the like: one for each saved setting.
std::vector<TOptionSpec> WriteOptions()
{
    // The model is an option here, not an operand, because write's one operand is the file it
    // makes.
    std::vector<TOptionSpec> options = {
        {"model", 0, "FILE", "the model: a text file of equations, or a .mat file's model and settings"}};
    // Each option is spelt exactly as its setting, since WriteCommand compares the two names to
    // find which setting to change. A setting added to TMathModel::Settings thus gets its option,
    // help line and default without a change here.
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
    // Follows the order of ExportFormats(), whose first entry is also the format plot uses for
    // standard output, so reordering that list changes a default and not just this text.
    std::string list;
    for (const TExportFormatSpec& format : ExportFormats())
        list += (list.empty() ? "" : ", ") + format.Name + " (" + format.Description + ")";
    return list;
}

// The options plot and extremes share.
const TOptionSpec SkipFaultsSpec{
    "skip-faults", 0, "",
    "carry on past a point whose evaluation raises an error: the point is left out and the pen lifts there; the "
    "first such error, with its place, and how many points raised one are reported on standard error, and the "
    "exit status stays 0"};
// The range in this text is written out by hand, while ThreadsOption checks against
// MostPlotThreads; the two must agree. When the option is absent, ThreadsOption starts from the
// number of the machine's cores.
const TOptionSpec ThreadsSpec{"threads", 0, "N",
                              "threads that evaluate the points, 1 to 256; the outcome is the same (the machine's "
                              "cores; fewer for a small plot, 1 when the model calls Rand)"};

// A command's own options, then those of every command that runs the plot's points.
std::vector<TOptionSpec> WithPointOptions(std::vector<TOptionSpec> options)
{
    // The list is taken by value and extended, so each command gets its own copy, with its own
    // options first in the help. A command that uses this must read all five, as PlotCommand and
    // ExtremesCommand do: one it ignored would still be accepted, without effect.
    options.insert(options.end(), {ThreadsSpec, SetOption, SeedSpec, TimeoutSpec, RawOption});
    return options;
}

} // namespace

// Some spellings in the entries carry rules for ParseCommand. A leading '[' makes an operand
// optional, and "..." at the end of the last one allows any number, so eval takes 0 or 1 operands
// and table 1 or more. An option with an empty value name is a switch. Choices must be the very
// words the command compares with, as the parser hands over their spelling. No option can be
// marked as required: PlotCommand itself refuses a missing --output.
const std::vector<TCommandSpec>& Commands()
{
    // Built on the first call and kept to the end of the program, so references to it and the
    // pointers from FindCommand stay valid. The entries copy specs that are globals of another
    // source file, so the first call must come once those are constructed, from main onwards and
    // not from another global's initializer. The order of the entries is the order in which the
    // help lists them.
    static const std::vector<TCommandSpec> commands = {
        {"eval",
         {"[MODEL]"},
         "Print NAME = (re,im) for every named equation without parameters. With -e, each TEXT is a model line "
         "after the model's, or a bare expression; with a bare expression among them, only the bare expressions' "
         "values are printed, each alone.",
         {{"expression", 'e', "TEXT", "a model line (NAME: ...) or a bare expression (2*pi); repeatable"},
          {"format", 0, "FORMAT",
           "default: NAME = (re,im); plain: NAME = VALUE, the real part alone when the imaginary one is 0, else "
           "re+imj; csv: name,re,im rows; json: an array of {name, re, im}",
           {"default", "plain", "csv", "json"}},
          DigitsSpec,
          SetOption,
          SeedSpec,
          TimeoutSpec,
          RawOption},
         EvalCommand},
        {"table",
         {"MODEL", "[EQUATION]..."},
         "Print a table of values: the counter C as a plot runs it (C_start to C_end in C_resol points), and the "
         "value of each EQUATION there (every named equation without parameters when none is named). A cell that "
         "fails is left empty (null in JSON), its message on standard error, and the table goes on; the exit "
         "status is then 1.",
         {{"format", 0, "FORMAT",
           "plain: aligned columns; csv, tsv: a header, then one row a point; json: an array of objects; a complex "
           "value is re+imj ({\"re\": x, \"im\": y} in JSON) (plain)",
           {"plain", "csv", "tsv", "json"}},
          DigitsSpec,
          SetOption,
          SeedSpec,
          TimeoutSpec,
          RawOption},
         TableCommand},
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
         "Draw the curve of X and Y, coloured by Red, Green and Blue, then each further curve of X.NAME and Y.NAME, "
         "coloured by Red.NAME, Green.NAME and Blue.NAME, in the order of their X lines, into a file of one of the "
         "formats of --format.",
         WithPointOptions(
             {{"output", 'o', "FILE",
               "the file to write; its extension (" + ExportExtensionNames() + ") names the format"},
              {"format", 0, "FORMAT",
               ExportFormatList() + "; whatever the extension (" + ExportFormats().front().Name + " for -o -)",
               ExportFormatNames()},
              {"size", 0, "WxH", "the plot area in pixels, each side 1 to 16384 (421x136)"},
              {"keep-partial", 0, "",
               "when the plot fails midway, write what was drawn before the error (without it a failed plot writes "
               "no file and leaves an existing one as it was)"},
              SkipFaultsSpec}),
         PlotCommand},
        {"extremes",
         {"MODEL"},
         "Print the smallest and largest X and Y of each curve over the counter's range, with the counter C where "
         "each is reached: the first of the plot's points to reach it, then the counter searched between its "
         "neighbouring steps (golden-section search) to 80-bit precision. One line each, NAME = VALUE at C = C, "
         "NAME as \"X smallest\", \"Y largest\", \"X.NAME smallest\"...",
         WithPointOptions({DigitsSpec,
                           {"size", 0, "WxH", "the plot whose points are taken, in pixels, as plot's --size (421x136)"},
                           SkipFaultsSpec}),
         ExtremesCommand},
        {"show",
         {"MODEL"},
         "Print the seven settings and the lines of a model.",
         {RawOption},
         ShowCommand},
        {"write", {"OUT.mat"}, "Write a model file; settings not given take the design values.", WriteOptions(),
         WriteCommand},
        {"repl",
         {"[MODEL]"},
         "Start an interactive session (what kvmath alone starts on a terminal): each line typed is a model line, "
         "added to the model (or in the place of the line that names the same equation), or a bare expression; "
         "values are printed, errors with a caret under their column. Lines are edited and kept in a history "
         "(~/.kvmath_history); :help lists the commands (:list, :set, :save FILE, :plot FILE, :quit).",
         {DigitsSpec, SetOption, SeedSpec, RawOption},
         ReplCommand},
        {"help",
         {"[TOPIC]"},
         "Print the reference of TOPIC: \"language\" for the equation language (the text of the window's Help > "
         "Equation language), or a command's name for what kvmath COMMAND --help prints; without a TOPIC, what "
         "kvmath --help prints.",
         {},
         HelpCommand},
    };
    return commands;
}

} // namespace kv
