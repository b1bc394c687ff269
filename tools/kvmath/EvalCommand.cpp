/*
 * Evaluates a model's equations, or the bare expressions given with -e, and prints each value as
 * text, CSV or JSON. Texts with a head join the model as lines before it is built; the others wait
 * and are built one at a time against the finished model. Values go to standard output through one
 * printer, messages to standard error. A failing equation or expression does not stop the rest,
 * but turns the exit code into ExitModelError.
 */
#include "tools/kvmath/Commands.h"

#include "kvMath/core/NumberText.h"
#include "tools/kvmath/CommandOptions.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/Session.h"
#include "tools/kvmath/TimeLimit.h"
#include "tools/kvmath/ValueText.h"

#include <iostream>
#include <memory>

namespace kv {

namespace {

// eval's values on standard output, in the format asked for: each the value
// of a named equation or of a bare expression (whose text stands for a name).
class TEvalPrinter {
public:
    TEvalPrinter(std::string format, int digits) : FFormat(std::move(format)), FDigits(digits)
    {
        if (FFormat == "csv")
            std::cout << "name,re,im\n";
        else if (FFormat == "json")
            std::cout << '[';
    }
    // Ends the JSON array also when an exception leaves the command half way. With no item written
    // the output is "[]".
    ~TEvalPrinter()
    {
        if (FFormat == "json")
            std::cout << (FFirst ? "]\n" : "\n]\n");
    }

    void Value(const std::string& name, bool expression, const TComplex& v)
    {
        RequireWritten();
        if (FFormat == "csv")
            std::cout << CsvField(name) << ',' << FormatGeneral(v.Real, FDigits) << ','
                      << FormatGeneral(v.Imag, FDigits) << '\n';
        else if (FFormat == "json")
            Item(name, expression, FormatGeneral(v.Real, FDigits), FormatGeneral(v.Imag, FDigits), "");
        else
            std::cout << (expression ? "" : name + " = ")
                      << (FFormat == "plain" ? PlainText(v, FDigits) : PairText(v, FDigits)) << '\n';
    }
    // A value that could not be computed: no line, an empty row or a null.
    void Failed(const std::string& name, bool expression, const std::string& message)
    {
        // The two text formats print nothing here; their only trace of the failure is the message
        // on standard error.
        if (FFormat == "csv")
            std::cout << CsvField(name) << ",,\n";
        else if (FFormat == "json")
            Item(name, expression, "null", "null", message);
    }

private:
    void Item(const std::string& name, bool expression, const std::string& re, const std::string& im,
              const std::string& error)
    {
        // The separator goes before each item, so the last one has no comma after it and the
        // number of items need not be known ahead.
        std::cout << (FFirst ? "\n" : ",\n") << "  {\"" << (expression ? "expression" : "name")
                  << "\": " << JsonString(name) << ", \"re\": " << re << ", \"im\": " << im;
        if (!error.empty())
            std::cout << ", \"error\": " << JsonString(error);
        std::cout << '}';
        FFirst = false;
    }

    std::string FFormat;
    int FDigits;
    bool FFirst = true;
};

// What a bare expression is built as: a line of its own, which no other line
// names, removed once evaluated.
constexpr std::string_view ExpressionHead = "kvmath_expression: ";

struct TBareExpression {
    std::string Text; // as the user wrote it
    int Number;       // of the -e that gave it
};

} // namespace

int EvalCommand(const TParsedCommand& args)
{
    const int digits = DigitsOption(args);
    const std::vector<std::string> texts = args.All("expression");
    if (args.Operands.empty() && texts.empty())
        throw TUsageError("kvmath eval needs a MODEL or -e TEXT (kvmath eval --help lists the options)");
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    std::vector<TBareExpression> expressions;
    // With -e 'a: 2' -e 'a*3' the first text becomes a model line and the second a bare expression
    // numbered 2, its place among the -e options, which messages show as "<-e>:2".
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (HasHead(texts[i]))
            session.AddLine(texts[i], number);
        else
            expressions.push_back({texts[i], number});
    }
    SeedOption(args);
    const TTimeLimit limit(TimeoutOption(args));
    if (args.Has("timeout"))
        session.Evaluator.OnCancelQuery = [&limit] { return limit.Expired(); };
    session.Rebuild();

    TEvalPrinter out(args.Last("format", "default"), digits);
    int code = ExitSuccess;
    const auto evaluate = [&](TEquation& equation, const std::string& name, bool expression, const std::string& where) {
        try {
            out.Value(name, expression, equation.Evaluate());
        } catch (const Exception& e) {
            // A cancelled evaluation also arrives here, so the limit is checked before the
            // exception is reported as the equation's own error.
            limit.Check();
            PrintError(where + ": " + (expression ? "" : name + ": ") + e.Message());
            out.Failed(name, expression, e.Message());
            code = ExitModelError;
        }
    };
    TEquations& equations = session.Evaluator.Equations();
    // Any bare expression silences the model's own equations. Unnamed equations and those with
    // locals are passed over.
    if (expressions.empty()) {
        for (int i = 0; i < equations.Count(); ++i) {
            TEquation& equation = *equations.Items(i);
            if (!equation.GetName().empty() && equation.Locals().Count() == 0)
                evaluate(equation, text.FromModel(equation.GetName()), false, session.Where(i + 1));
        }
    }
    for (const TBareExpression& expression : expressions) {
        const std::string where = "<-e>:" + std::to_string(expression.Number);
        // Owned by this pass of the loop: deleting it at the end of the pass lets the next
        // expression use the same head.
        const std::unique_ptr<TEquation> equation(equations.Add(std::string(ExpressionHead) + session.ToModel(expression.Text, where)));
        if (!equation->Build()) {
            // The position counts the 19 characters of the head, so an error at position 22 is at
            // column 3 of what the user typed.
            const int column = equation->Position() - static_cast<int>(ExpressionHead.size());
            PrintError(where + ':' + std::to_string(column) + ": " + equation->Message());
            out.Failed(expression.Text, true, equation->Message());
            code = ExitModelError;
            continue;
        }
        evaluate(*equation, expression.Text, true, where);
    }
    return code;
}

} // namespace kv
