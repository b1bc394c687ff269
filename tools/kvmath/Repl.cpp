/*
 * Runs the interactive session: reads lines, from an editor with history on a terminal or plainly
 * from a pipe, and acts on each as a command, a model line or a bare expression. TRepl works on
 * the one TSession, whose lines are the model's source; a change to them goes through Rebuilt,
 * which puts back the lines it found if the new ones do not build. Tool and text errors are thrown
 * by the helpers and caught in Take, which prints them and lets the session go on.
 */
#include "tools/kvmath/Repl.h"

#include "app/export/PlotFile.h"
#include "app/file/OutputFile.h"
#include "app/plot/PlotError.h"
#include "kvMath/core/Names.h"
#include "kvMath/model/Rebuild.h"
#include "tools/kvmath/CommandOptions.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/Session.h"
#include "tools/kvmath/ValueText.h"

#include <editline/readline.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace kv {

namespace {

constexpr const char* Prompt = "kvmath> ";

// The plot area of :plot, as kvmath plot draws it without --size.
constexpr int32_t PlotWidth = 421, PlotHeight = 136;

const char* const HelpText =
    "Type a model line (NAME: EXPRESSION or NAME(P; Q): EXPRESSION) to add it to\n"
    "the model, or to replace the line that names the same equation; type a bare\n"
    "expression (2*pi, Sin(a)) to see its value. kvmath help language tells the\n"
    "equation language. Commands:\n"
    "  :help         this text\n"
    "  :list         the model's lines\n"
    "  :set N=V      give a variable a value, as --set does\n"
    "  :save FILE    write the model: a .mat model file, or else its lines as text\n"
    "  :plot FILE    plot the model into FILE, in the format its extension names\n"
    "  :quit         end (as Ctrl+D does)\n";

// The lines typed, with editing and history where the input is a terminal.
class TLineReader {
public:
    explicit TLineReader(bool terminal) : FTerminal(terminal)
    {
        // For piped input FHistory stays empty, which also keeps the destructor from writing a
        // history file.
        if (!FTerminal)
            return;
        std::setlocale(LC_CTYPE, ""); // the editor reads the user's characters, UTF-8 ones too
        using_history();
        stifle_history(1000);
        if (const char* home = std::getenv("HOME"); home && *home) {
            FHistory = std::string(home) + "/.kvmath_history";
            read_history(FHistory.c_str());
        }
    }
    ~TLineReader()
    {
        if (!FHistory.empty())
            write_history(FHistory.c_str());
    }
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // False at the end of input.
    bool Read(std::string& line)
    {
        // No prompt is printed here, and PromptWidth is 0 to match.
        if (!FTerminal)
            return static_cast<bool>(std::getline(std::cin, line));
        std::cout.flush();
        char* read = readline(Prompt);
        if (!read)
            return false;
        line = read;
        // readline hands over a malloc'd buffer, so it is freed once its text has been copied.
        std::free(read);
        if (!line.empty())
            add_history(line.c_str());
        return true;
    }
    // The columns the prompt takes before what was typed.
    std::size_t PromptWidth() const { return FTerminal ? std::string(Prompt).size() : 0; }

private:
    bool FTerminal;
    std::string FHistory;
};

// What a bare expression is built as: a line of its own, which no other line
// names, removed once evaluated.
constexpr std::string_view ExpressionHead = "kvmath_expression: ";

class TRepl {
public:
    TRepl(TSession& session, const TLineReader& reader, int digits)
        : FSession(session), FReader(reader), FDigits(digits)
    {
    }

    // False when the session should end.
    bool Take(const std::string& line);

private:
    void Command(const std::string& line);
    void ModelLine(const std::string& line);
    void Expression(const std::string& line);
    void Save(const std::string& path);
    void Plot(const std::string& path);

    // The lines of the model set anew; the model rebuilt. A line that does not
    // build is shown with its caret; the lines are then those of before.
    bool Rebuilt(const std::vector<std::string>& lines, int shown, int offset);
    void Caret(int column) const;
    void Print(const std::string& name, TEquation& equation);

    // Both references are borrowed: the session and the reader must outlive this object.
    TSession& FSession;
    const TLineReader& FReader;
    int FDigits;
    // Set by :quit; Take returns its opposite after the line is done.
    bool FEnded = false;
};

// The first character that is not a blank decides: a colon makes a command, a head a model line,
// anything else an expression. Blank lines are skipped. Only the two exception types below are
// caught; any other leaves the session.
bool TRepl::Take(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return true;
    try {
        if (line[start] == ':')
            Command(line.substr(start));
        else if (HasHead(line))
            ModelLine(line);
        else
            Expression(line);
    } catch (const TLocaleTextError& e) {
        // The caret comes before the message, so that it stands right under the line just typed.
        Caret(e.Column);
        PrintError(e.Message);
    } catch (const TToolError& e) {
        PrintError(e.what());
    }
    std::cout.flush();
    return !FEnded;
}

void TRepl::Command(const std::string& line)
{
    // ":save  my file.txt" splits into the name ":save" and the argument "my file.txt": the blanks
    // between them are dropped, those inside the argument kept. Without an argument both searches
    // end at npos and the argument is empty.
    const std::size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::size_t start = space == std::string::npos ? space : line.find_first_not_of(' ', space);
    const std::string argument = start == std::string::npos ? "" : line.substr(start);
    const auto needs = [&](bool argumentGiven) {
        if (!argumentGiven)
            throw TUsageError(name + " needs " + (name == ":set" ? "NAME=VALUE" : "a FILE") + " (:help lists the commands)");
    };
    if (name == ":help" || name == ":h" || name == ":?") {
        std::cout << HelpText;
    } else if (name == ":list") {
        for (int i = 0; i < FSession.Lines.Count(); ++i)
            std::cout << "  " << i + 1 << "  " << FSession.Text.FromModel(FSession.Lines.Strings(i)) << '\n';
    } else if (name == ":set") {
        needs(!argument.empty());
        FSession.Set(argument);
        // Lines are counted from 1, so a shown of 0 matches none and no caret is drawn: the
        // failing line is not the one just typed.
        Rebuilt(FSession.Lines.Lines(), 0, 0);
    } else if (name == ":save") {
        needs(!argument.empty());
        Save(argument);
    } else if (name == ":plot") {
        needs(!argument.empty());
        Plot(argument);
    } else if (name == ":quit" || name == ":q") {
        FEnded = true;
    } else {
        throw TUsageError("unknown command '" + name + "' (:help lists the commands)");
    }
}

// shown is the 1-based number of the line on the user's screen, the only one a caret can point
// into; offset is taken off the error's column. Returns true with the new lines in place, and
// returns false or throws after restoring those found on entry.
bool TRepl::Rebuilt(const std::vector<std::string>& lines, int shown, int offset)
{
    const std::vector<std::string> before = FSession.Lines.Lines();
    FSession.Lines = TStringList(lines);
    // Built here first to learn the line and column of an error; the session's own Rebuild follows
    // only when the lines are sound.
    const TRebuildResult built = RebuildEquations(FSession.Evaluator, FSession.Lines);
    if (built.Ok()) {
        try {
            FSession.Rebuild();
            return true;
        } catch (const TToolError&) { // a variable that an equation's name would hide
            // The old lines go back and are rebuilt before the exception travels on to Take, so
            // the next line typed meets a working model.
            FSession.Lines = TStringList(before);
            FSession.Rebuild();
            throw;
        }
    }
    if (built.ErrorLine == shown)
        Caret(built.ErrorColumn - offset);
    // Read before the old lines are restored, because the message belongs to the equation that
    // failed.
    PrintError(FSession.Evaluator.Equations().Items(built.ErrorLine - 1)->Message());
    FSession.Lines = TStringList(before);
    FSession.Rebuild();
    return false;
}

void TRepl::Caret(int column) const
{
    // The prompt takes 8 columns, so on a terminal column 3 gives 10 blanks and the caret falls
    // under the third character typed. A column below 1 lies outside the typed text and gets no
    // caret.
    if (column >= 1)
        std::cerr << std::string(FReader.PromptWidth() + static_cast<std::size_t>(column - 1), ' ') << "^\n";
}

void TRepl::Print(const std::string& name, TEquation& equation)
{
    try {
        const TComplex value = equation.Evaluate();
        std::cout << (name.empty() ? "" : name + " = ") << PlainText(value, FDigits) << '\n';
    } catch (const Exception& e) {
        PrintError((name.empty() ? "" : name + ": ") + e.Message());
    }
}

void TRepl::ModelLine(const std::string& line)
{
    std::vector<std::string> lines = FSession.Lines.Lines();
    lines.push_back(FSession.Text.ToModel(line));
    const int added = static_cast<int>(lines.size());
    if (!Rebuilt(lines, added, 0))
        return;
    TEquations& equations = FSession.Evaluator.Equations();
    TEquation* equation = equations.Items(added - 1);
    const int first = equations.IndexOf(equation->Name());
    if (first >= 0 && first != added - 1) { // the line names an equation already there: it takes its place
        lines[static_cast<std::size_t>(first)] = lines.back();
        lines.pop_back();
        if (!Rebuilt(lines, 0, 0))
            return;
        // Fetched again, since the rebuild has made the earlier pointer stale and the equation now
        // has another index.
        equation = equations.Items(first);
    }
    if (!equation->Name().empty() && equation->Locals().Count() == 0)
        Print(FSession.Text.FromModel(equation->Name()), *equation);
}

void TRepl::Expression(const std::string& line)
{
    TEquations& equations = FSession.Evaluator.Equations();
    // Added to the live equations so that it can use the model's names, but never to
    // FSession.Lines: it goes when the pointer does, and :list and :save do not see it.
    const std::unique_ptr<TEquation> equation(
        equations.Add(std::string(ExpressionHead) + FSession.Text.ToModel(line)));
    if (!equation->Build()) {
        // The head's 19 characters are taken off, so position 20 is column 1 of the typed line.
        Caret(equation->Position() - static_cast<int>(ExpressionHead.size()));
        PrintError(equation->Message());
        return;
    }
    Print("", *equation);
}

// A .mat name gets a model file; any other the lines as text in the user's encoding.
void TRepl::Save(const std::string& path)
{
    try {
        TOutputFile file(path);
        // The length test wants something before the extension: a path of just ".mat" is written
        // as text.
        if (path.size() > 4 && SameText(std::string_view(path).substr(path.size() - 4), ".mat")) {
            FSession.Document.WriteToStream(file.Stream());
        } else {
            for (const std::string& line : FSession.Lines.Lines())
                file.Stream() << FSession.Text.FromModel(line) << '\n';
        }
        file.Commit();
    } catch (const EOutputFileError& e) {
        // Take does not catch EOutputFileError, so it is turned into a TToolError, which is
        // printed without ending the session.
        throw TToolError(ExitUsageError, e.what());
    }
    std::cout << "saved " << FSession.Lines.Count() << " lines to " << path << '\n';
}

void TRepl::Plot(const std::string& path)
{
    // Failures become TModelError for Take to print; a plot error also keeps its place, put before
    // the message when there is one.
    try {
        WritePlotFile(FSession.Evaluator, FSession.Document, PlotWidth, PlotHeight, path);
    } catch (const EPlotError& e) {
        throw TModelError(e.Place().empty() ? e.Message() : e.Place() + ": " + e.Message());
    } catch (const std::exception& e) {
        throw TModelError(e.what());
    }
    std::cout << "plotted to " << path << '\n';
}

} // namespace

// Needs both ends to be terminals, whereas ReplCommand chooses editing, greeting and prompt by
// standard input alone.
bool InteractiveTerminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

int ReplCommand(const TParsedCommand& args)
{
    const int digits = DigitsOption(args);
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    SeedOption(args);
    session.Rebuild();
    const bool terminal = ::isatty(STDIN_FILENO);
    // Declared before the TRepl that refers to it, so it is destroyed after it, and writes the
    // history on either way out.
    TLineReader reader(terminal);
    if (terminal)
        std::cout << "kvmath " << KV_VERSION << ": type a model line or an expression; :help for more, Ctrl+D to end\n";
    TRepl repl(session, reader, digits);
    std::string line;
    while (reader.Read(line)) {
        if (!repl.Take(line))
            return ExitSuccess;
    }
    // Ctrl+D leaves the cursor behind the prompt; the newline lets the shell start on a fresh
    // line. :quit returns above without it.
    if (terminal)
        std::cout << '\n';
    // Errors in single lines were already shown by Take and do not change the exit code.
    return ExitSuccess;
}

} // namespace kv
