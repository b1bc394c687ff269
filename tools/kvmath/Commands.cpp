#include "tools/kvmath/Commands.h"

#include "app/document/ErrorText.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "app/viewer/ModelTree.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/model/Rebuild.h"
#include "tools/kvmath/Session.h"

#include <QImage>

#include <cstdio>
#include <iostream>

namespace {

// Options and operands of one command, read left to right.
class TOptions {
public:
    explicit TOptions(const TArguments& args) : FArgs(args) {}

    bool Next() { return FAt < FArgs.size(); }
    const std::string& Word() { return FArgs[FAt++]; }
    const std::string& Value(const std::string& option)
    {
        if (FAt >= FArgs.size())
            throw TUsageError(option + " needs a value");
        return FArgs[FAt++];
    }

private:
    const TArguments& FArgs;
    std::size_t FAt = 0;
};

bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

void Operand(std::string& slot, const std::string& word)
{
    if (!slot.empty())
        throw TUsageError("unexpected argument '" + word + "'");
    slot = word;
}

std::string Required(const std::string& value, const char* what)
{
    if (value.empty())
        throw TUsageError(std::string("missing ") + what);
    return value;
}

// The model operand and the --set assignments that every model command takes.
struct TModelOptions {
    std::string Model;
    std::vector<std::string> Sets;

    bool Take(const std::string& word, TOptions& options)
    {
        if (word == "--set") {
            Sets.push_back(options.Value(word));
            return true;
        }
        if (IsOption(word))
            return false;
        Operand(Model, word);
        return true;
    }

    void Apply(TSession& session) const
    {
        session.Load(Required(Model, "MODEL"));
        for (const std::string& s : Sets)
            session.Set(s);
    }
};

[[noreturn]] void UnknownOption(const std::string& word) { throw TUsageError("unknown option '" + word + "'"); }

// For a command whose only words are the model and its --set assignments.
void LoadWithModelOptionsOnly(const TArguments& args, TSession& session)
{
    TOptions options(args);
    TModelOptions model;
    while (options.Next()) {
        const std::string& word = options.Word();
        if (!model.Take(word, options))
            UnknownOption(word);
    }
    model.Apply(session);
}

// "--CounterStart" and the like: the option that sets one saved setting.
const TModelSetting* SettingOption(const std::string& word)
{
    for (const TModelSetting& setting : TMathModel::Settings) {
        if (word == std::string("--") + setting.Name)
            return &setting;
    }
    return nullptr;
}

void PrintTree(const std::vector<TTreeNode>& nodes, int indent)
{
    for (const TTreeNode& node : nodes) {
        std::cout << std::string(static_cast<std::size_t>(indent), ' ') << node.Caption << '\n';
        PrintTree(node.Children, indent + 2);
    }
}

} // namespace

int EvalCommand(const TArguments& args)
{
    TOptions options(args);
    TModelOptions model;
    int digits = 15;
    while (options.Next()) {
        const std::string& word = options.Word();
        if (word == "--digits") {
            digits = IntegerArgument(word, options.Value(word));
            if (digits < 1 || digits > 21)
                throw TUsageError("--digits takes a number from 1 to 21");
        } else if (!model.Take(word, options)) {
            UnknownOption(word);
        }
    }
    TSession session;
    model.Apply(session);
    const TRebuildResult built = RebuildEquations(session.Evaluator, session.Lines);
    if (!built.Ok()) {
        const TEquation& failed = *session.Evaluator.Equations().Items(built.ErrorLine - 1);
        std::cerr << "Error: " << failed.Message() << " (position:" << built.ErrorLine << ','
                  << built.ErrorColumn << ").\n";
        return 2;
    }
    int code = 0;
    TEquations& equations = session.Evaluator.Equations();
    for (int i = 0; i < equations.Count(); ++i) {
        TEquation& equation = *equations.Items(i);
        if (equation.GetName().empty() || equation.Locals().Count() > 0)
            continue;
        try {
            const TComplex v = equation.Evaluate();
            std::cout << equation.GetName() << " = (" << FormatGeneral(v.Real, digits) << ','
                      << FormatGeneral(v.Imag, digits) << ")\n";
        } catch (const Exception& e) {
            std::cout << equation.GetName() << ": " << e.Message() << '\n';
            code = 1;
        }
    }
    return code;
}

int BuildCommand(const TArguments& args)
{
    TSession session;
    LoadWithModelOptionsOnly(args, session);
    for (int i = 0; i < session.Lines.Count(); ++i) {
        TEquation& equation = *session.Evaluator.Equations().Add(session.Lines.Strings(i));
        equation.Build();
        std::cout << i + 1 << '\t' << equation.Status() << '\t' << (equation.Status() ? equation.Position() : 0)
                  << '\t' << equation.CharClasses() << '\t' << equation.Message() << '\n';
    }
    return 0;
}

int TreeCommand(const TArguments& args)
{
    TSession session;
    LoadWithModelOptionsOnly(args, session);
    RebuildEquations(session.Evaluator, session.Lines);
    PrintTree(ModelTree(session.Evaluator, '.'), 0);
    return 0;
}

int PlotCommand(const TArguments& args)
{
    TOptions options(args);
    TModelOptions model;
    std::string output;
    int width = 421, height = 136;
    while (options.Next()) {
        const std::string& word = options.Word();
        if (word == "-o") {
            output = options.Value(word);
        } else if (word == "--size") {
            const std::string size = options.Value(word);
            const std::size_t x = size.find('x');
            width = x == std::string::npos ? 0 : IntegerArgument(word, size.substr(0, x));
            height = x == std::string::npos ? 0 : IntegerArgument(word, size.substr(x + 1));
            if (width < 1 || height < 1 || width > 16384 || height > 16384)
                throw TUsageError("--size takes WxH, each from 1 to 16384");
        } else if (!model.Take(word, options)) {
            UnknownOption(word);
        }
    }
    Required(output, "-o OUT.png");
    TSession session;
    model.Apply(session);
    TImageCanvas canvas(width, height);
    int code = 0;
    try {
        RebuildEquations(session.Evaluator, session.Lines);
        DrawGraphic(session.Evaluator, session.Document, canvas);
    } catch (const Exception& e) {
        std::cerr << ErrorBoxText(e.Message()) << '\n';
        code = 1;
    }
    const QImage image(reinterpret_cast<const uchar*>(canvas.Pixels()), width, height, QImage::Format_RGB32);
    if (!image.save(QString::fromLocal8Bit(output.c_str()), "PNG"))
        throw TUsageError("cannot write " + output);
    return code;
}

int ShowCommand(const TArguments& args)
{
    TOptions options(args);
    std::string path;
    while (options.Next()) {
        const std::string& word = options.Word();
        if (IsOption(word))
            UnknownOption(word);
        Operand(path, word);
    }
    TSession session;
    session.Load(Required(path, "MODEL.mat"));
    for (const TModelSetting& setting : TMathModel::Settings)
        std::cout << setting.Name << " = " << FormatSetting(setting, session.Document.Value(setting), 21) << '\n';
    std::cout << "Model:\n";
    for (const std::string& line : session.Lines.Lines())
        std::cout << line << '\n';
    return 0;
}

int WriteCommand(const TArguments& args)
{
    TOptions options(args);
    std::string output, modelText;
    TStringList lines;
    TMathModel document;
    document.Model = &lines;
    while (options.Next()) {
        const std::string& word = options.Word();
        if (const TModelSetting* setting = SettingOption(word))
            document.SetValue(*setting, SettingArgument(*setting, word, options.Value(word)));
        else if (word == "--model")
            modelText = options.Value(word);
        else if (IsOption(word))
            UnknownOption(word);
        else
            Operand(output, word);
    }
    Required(output, "OUT.mat");
    if (!modelText.empty()) {
        for (const std::string& line : SplitLines(ReadInput(modelText)))
            lines.Add(line);
    }
    try {
        document.WriteToFile(output);
    } catch (const Exception& e) {
        throw TUsageError(e.Message());
    }
    return 0;
}
