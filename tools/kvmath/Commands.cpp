/*
 * Carries out build, tree, plot, extremes, show, write and help; each function takes the parsed
 * command line and returns the exit status, and all but help work on a TSession. Bad options and
 * interrupts leave as exceptions. plot and extremes run through PlotModel, which turns an error
 * into text, so that the time limit and Ctrl+C can be looked at before the failure is reported.
 * Output files go through TOutputFile, with Commit as the last step once the content is complete.
 */
#include "tools/kvmath/Commands.h"

#include "app/document/LanguageReference.h"
#include "app/export/Export.h"
#include "app/file/OutputFile.h"
#include "app/plot/Extremes.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/Plotter.h"
#include "app/plot/ThreadedPlot.h"
#include "app/viewer/ModelTree.h"
#include "kvMath/core/NumberText.h"
#include "tools/kvmath/CommandOptions.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/PlotWatch.h"
#include "tools/kvmath/Session.h"
#include "tools/kvmath/TimeLimit.h"

#include <iostream>
#include <unistd.h>

namespace kv {

namespace {

// Prints a node before its children, each level two spaces further in.
void PrintTree(const std::vector<TTreeNode>& nodes, int indent, const TLocaleText& text)
{
    for (const TTreeNode& node : nodes) {
        std::cout << std::string(static_cast<std::size_t>(indent), ' ') << text.FromModel(node.Caption) << '\n';
        PrintTree(node.Children, indent + 2, text);
    }
}

// The plot's default size: the window's plot area at its first size.
constexpr const char* DefaultPlotSize = "421x136";

struct TPlotSize {
    int32_t Width, Height;
};

TPlotSize SizeOption(const TParsedCommand& args)
{
    const std::string size = args.Last("size", DefaultPlotSize);
    const std::size_t x = size.find('x');
    // A text without an 'x' gets 0 for both sides, so the range test below refuses it with the
    // same message. 800x600 splits into "800" and "600"; only the first 'x' counts, so 800x600x2
    // leaves "600x2" for IntegerArgument to judge.
    const int32_t width = x == std::string::npos ? 0 : IntegerArgument("--size", size.substr(0, x));
    const int32_t height = x == std::string::npos ? 0 : IntegerArgument("--size", size.substr(x + 1));
    if (width < 1 || height < 1 || width > LargestExportSide || height > LargestExportSide)
        throw TUsageError("--size takes WxH, each from 1 to " + std::to_string(LargestExportSide) + ", not '" + size + "'");
    return {width, height};
}

// An explicit --format wins over the extension. Standard output has no extension to go by and
// takes the first export format; any other name must end in a known one.
TExportFormat FormatOption(const TParsedCommand& args, const std::string& output)
{
    if (args.Has("format"))
        return *ExportFormatNamed(args.Last("format")); // one of the choices, as the parser checked
    if (output == "-")
        return ExportFormats().front().Format;
    if (const auto format = ExportFormatOfFile(output))
        return *format;
    throw TUsageError("the extension of '" + output + "' names no format: use " + ExportExtensionNames() +
                      ", or --format");
}

int32_t ThreadsOption(const TParsedCommand& args)
{
    if (!args.Has("threads"))
        return MachineCores();
    const int32_t threads = IntegerArgument("--threads", args.Last("threads"));
    if (threads < 1 || threads > MostPlotThreads)
        throw TUsageError("--threads takes a number from 1 to " + std::to_string(MostPlotThreads));
    return threads;
}

// Half the machine's memory for the picture at most: a larger one is refused
// before any work rather than swapping or failing late.
void RefuseBeyondMemory(TExportFormat format, TPlotSize size)
{
    const uint64_t needed = ExportMemory(format, size.Width, size.Height);
    // Each factor is widened to 64 bits before the product, which could overflow a 32-bit long.
    // With 8192 MiB of memory a picture that needs 4096 MiB still passes, one byte more is
    // refused.
    const uint64_t memory = uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGE_SIZE));
    constexpr uint64_t MiB = 1 << 20;
    if (needed > memory / 2)
        throw TUsageError("--size " + std::to_string(size.Width) + 'x' + std::to_string(size.Height) + " needs " +
                          std::to_string(needed / MiB) + " MiB for its pixels, more than half of this machine's " +
                          std::to_string(memory / MiB) + " MiB");
}

// Rebuilds and runs the plot: the message of an error of the model or of the
// plot (what was drawn stays), or "" when none.
template <class TPlot>
std::string PlotModel(TSession& session, TPlot plot)
{
    try {
        // Inside the try, so that a line that does not build is returned as text like an error of
        // the drawing.
        session.Rebuild();
        plot();
    } catch (const TModelError& e) {
        // Passed on as it stands, while the two cases below put the session's source in front.
        return e.what();
    } catch (const EPlotError& e) {
        return session.Source + ": " + e.Place() + ": " + e.Message();
    } catch (const Exception& e) {
        return session.Source + ": " + e.Message();
    }
    return "";
}

// --skip-faults: where the plot keeps the points it left out, or none.
TPlotFaults* FaultsOption(const TParsedCommand& args, TPlotFaults& faults)
{
    // The object stays the caller's and must live until ReportFaults has read it.
    return args.Has("skip-faults") ? &faults : nullptr;
}

// The points a plot carrying on past faults left out, on standard error.
void ReportFaults(const TSession& session, const TPlotFaults& faults)
{
    if (faults.Count > 0)
        PrintError(session.Source + ": " + FaultCountText(faults.Count) + "; the first: " + faults.Place + ": " +
                   faults.Message);
}

// The last part of the file (its progress shown too), then the file in its
// place, unless Ctrl+C came first. A failing stream is told by the system's reason.
void Complete(TExportCanvas& canvas, TOutputFile& file, TPlotWatch& watch, const TTimeLimit& limit)
{
    try {
        canvas.Finish(&watch.Progress());
    } catch (const Exception& e) {
        // After Ctrl+C the canvas's exception is dropped, as the interrupt is reported below.
        // Otherwise Check goes first, so that a failed stream is told in preference to the
        // canvas's own message.
        if (!watch.Interrupted()) {
            file.Check();
            throw TToolError(ExitUsageError, file.Name() + ": " + e.Message());
        }
    }
    watch.EndProgress();
    // Both tests stand before Commit, so a plot that ran out of time or was interrupted does not
    // replace an existing file.
    limit.Check();
    if (watch.Interrupted())
        throw TInterrupted();
    file.Commit();
}

} // namespace

int BuildCommand(const TParsedCommand& args)
{
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    int code = ExitSuccess;
    for (int i = 0; i < session.Lines.Count(); ++i) {
        // Each line is built as soon as it is added, when the evaluator holds only the lines up to
        // this one. A failure sets the exit status but does not end the loop, so one run reports
        // every faulty line.
        TEquation& equation = *session.Evaluator.Equations().Add(session.Lines.Strings(i));
        equation.Build();
        // A line that built is shown with position 0, whatever Position() holds.
        const int position = equation.Status() ? equation.Position() : 0;
        std::cout << i + 1 << '\t' << equation.Status() << '\t' << position << '\t' << equation.CharClasses() << '\t'
                  << equation.Message() << '\n';
        if (equation.Status()) {
            PrintError(session.Where(i + 1, position) + ": " + equation.Message());
            code = ExitModelError;
        }
    }
    return code;
}

int TreeCommand(const TParsedCommand& args)
{
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    // A model that does not build still gets its tree printed; the same exception then goes on to
    // the caller, so the command does not end as a success.
    try {
        session.Rebuild();
    } catch (const TModelError&) {
        PrintTree(ModelTree(session.Evaluator, '.'), 0, text);
        throw;
    }
    PrintTree(ModelTree(session.Evaluator, '.'), 0, text);
    return ExitSuccess;
}

int PlotCommand(const TParsedCommand& args)
{
    const std::string output = args.Last("output");
    // Last gives "" both when -o is missing and when its FILE is empty, so one test covers the
    // two.
    if (output.empty())
        throw TUsageError("kvmath plot needs -o FILE (kvmath plot --help lists the options)");
    // The format, size, threads and memory are settled before the model is read, so a mistake in
    // them costs no work.
    const TExportFormat format = FormatOption(args, output);
    const TPlotSize size = SizeOption(args);
    const int32_t threads = ThreadsOption(args);
    RefuseBeyondMemory(format, size);
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    // Has to follow LoadModel, since the file or a --set C_resol decides the number of points.
    RequirePoints(session, "to plot");
    SeedOption(args);
    TPlotWatch watch(session.Evaluator); // first, so that Ctrl+C leaves no temporary file
    // The limit gets the plot's own Cancelled flag, so the drawing can end early with no error
    // text in failure. That is why limit and watch are both asked before failure is trusted.
    const TTimeLimit limit(TimeoutOption(args), &watch.Progress().Cancelled);
    TOutputFile file(output, TDash::StandardOutput);
    // Writes into file's stream, so it is declared after file and destroyed before it.
    const auto canvas = MakeExportCanvas(format, size.Width, size.Height, file.Stream());
    TPlotFaults faults;
    const std::string failure = PlotModel(session, [&] {
        DrawGraphic(session.Evaluator, session.Document, *canvas, &watch.Progress(), nullptr, threads,
                    FaultsOption(args, faults));
    });
    limit.Check();
    if (watch.Interrupted())
        throw TInterrupted();
    // With --keep-partial a failed plot is also completed and committed, yet its message and
    // ExitModelError still follow below.
    if (failure.empty() || args.Has("keep-partial"))
        Complete(*canvas, file, watch, limit);
    if (failure.empty()) {
        ReportFaults(session, faults);
        return ExitSuccess;
    }
    PrintError(failure);
    return ExitModelError;
}

int ExtremesCommand(const TParsedCommand& args)
{
    const int digits = DigitsOption(args);
    const int32_t threads = ThreadsOption(args);
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    RequirePoints(session, "to take extremes of");
    SeedOption(args);
    TPlotWatch watch(session.Evaluator, "sampling");
    const TTimeLimit limit(TimeoutOption(args), &watch.Progress().Cancelled);
    TPlotFaults faults;
    std::vector<TExtreme> extremes;
    // Nothing is drawn, but the size still counts: the points sampled are those of a plot this
    // large.
    const TPlotSize size = SizeOption(args);
    const std::string failure = PlotModel(session, [&] {
        extremes = FindExtremes(session.Evaluator, session.Document, size.Width, size.Height, &watch.Progress(),
                                threads, FaultsOption(args, faults));
    });
    // Called before the checks, so the progress is ended on each way out below.
    watch.EndProgress();
    limit.Check();
    if (watch.Interrupted())
        throw TInterrupted();
    // Unlike plot, there is no partial result: a failure throws before any extreme is printed.
    if (!failure.empty())
        throw TModelError(failure);
    for (const TExtreme& extreme : extremes)
        std::cout << text.FromModel(ExtremeName(extreme)) << " = " << FormatGeneral(extreme.Value(), digits)
                  << " at C = " << FormatGeneral(extreme.Counter, digits) << '\n';
    ReportFaults(session, faults);
    return ExitSuccess;
}

int ShowCommand(const TParsedCommand& args)
{
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    // MODEL is a required operand, so front() exists. Load is called directly because show offers
    // no --set.
    session.Load(args.Operands.front());
    for (const TModelSetting& setting : TMathModel::Settings)
        std::cout << setting.Name << " = " << FormatSetting(setting, session.Document.Value(setting), 21) << '\n';
    std::cout << "Model:\n";
    for (const std::string& line : session.Lines.Lines())
        std::cout << text.FromModel(line) << '\n';
    return ExitSuccess;
}

int WriteCommand(const TParsedCommand& args)
{
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    // Later steps override earlier ones: the design values, then the file of --model, then the
    // settings named on the command line.
    session.Document.SetDesignDefaults();
    if (args.Has("model"))
        session.Load(args.Last("model"));
    // --model and --raw match no setting and are passed over. A repeated setting is stored each
    // time, so --CounterStart=1 --CounterStart=2 leaves 2.
    for (const auto& [option, value] : args.Options) {
        for (const TModelSetting& setting : TMathModel::Settings) {
            if (option == setting.Name)
                session.Document.SetValue(setting, SettingArgument(setting, "--" + option, value));
        }
    }
    // Opened only after all the values have been accepted, so a bad argument leaves the target
    // alone.
    TOutputFile file(args.Operands.front(), TDash::StandardOutput);
    session.Document.WriteToStream(file.Stream());
    file.Commit();
    return ExitSuccess;
}

int HelpCommand(const TParsedCommand& args)
{
    if (args.Operands.empty()) {
        PrintHelp(std::cout);
        return ExitSuccess;
    }
    const std::string& topic = args.Operands.front();
    // Tested before the table, so a command with the same name as this topic could not be reached
    // here.
    if (topic == LanguageTopic) {
        std::cout << LanguageReference();
        return ExitSuccess;
    }
    if (const TCommandSpec* command = FindCommand(topic)) {
        PrintCommandHelp(*command, std::cout);
        return ExitSuccess;
    }
    // Gathered from the table, so a new command shows up in the message by itself.
    std::string topics = LanguageTopic;
    for (const TCommandSpec& command : Commands())
        topics += ", " + command.Name;
    throw TUsageError("no help on '" + topic + "' (topics: " + topics + ")");
}

} // namespace kv
