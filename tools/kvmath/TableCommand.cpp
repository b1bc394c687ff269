/*
 * Prints a table with one row per counter value and one column per equation, after a first column
 * for the counter. TableCommand loads and rebuilds the model, settles the columns and the step,
 * and only then creates the printer, so an error before that starts no table. Each cell is
 * evaluated with the document's counter set to the row's value and gathered in a row buffer that
 * is written when the row is complete. A failed cell is reported and the table goes on; an
 * interrupt or the time limit ends it by an exception.
 */
#include "tools/kvmath/Commands.h"

#include "app/plot/PlotError.h"
#include "kvMath/core/Names.h"
#include "kvMath/core/NumberText.h"
#include "tools/kvmath/CommandOptions.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/PlotWatch.h"
#include "tools/kvmath/Session.h"
#include "tools/kvmath/TimeLimit.h"
#include "tools/kvmath/ValueText.h"

#include <cfenv>
#include <cmath>
#include <iostream>

namespace kv {

namespace {

// The table's rows on standard output as they come, each whole, in the
// format asked for; a cell that failed is empty (null in JSON). A table cut
// short (by --timeout) ends after its last whole row.
class TTablePrinter {
public:
    TTablePrinter(std::string format, int digits, const std::vector<std::string>& names)
        : FFormat(std::move(format)), FDigits(digits), FNames(names)
    {
        if (FFormat == "json") {
            std::cout << '[';
            return;
        }
        for (const std::string& name : FNames)
            Field(FFormat == "csv" ? CsvField(name) : name);
        Write("\n");
    }
    ~TTablePrinter()
    {
        // Runs during stack unwinding too, so a JSON table ended by an exception still closes its
        // array; cells of an unfinished row stay in FRow and are not printed.
        if (FFormat == "json")
            std::cout << (FRows == 0 ? "]\n" : "\n]\n");
    }

    void Cell(const TComplex& value)
    {
        Field(FFormat == "json" ? JsonValue(value, FDigits) : PlainText(value, FDigits));
    }
    void Empty() { Field(FFormat == "json" ? "null" : ""); }
    // A JSON row ends with its brace; the line break comes with the next row's comma.
    void EndRow()
    {
        Write(FFormat == "json" ? "}" : "\n");
        ++FRows;
        RequireWritten();
    }

private:
    void Write(const char* end)
    {
        std::cout << FRow << end;
        FRow.clear();
        FColumn = 0;
    }

    // A cell of the current row: in plain text right-aligned in a column as
    // wide as a value of that many digits or the column's name.
    void Field(const std::string& text)
    {
        // FColumn indexes the names, so a row can hold no more cells than there are names, and
        // Write must reset it between rows.
        const std::string& name = FNames[FColumn];
        if (FFormat == "json") {
            FRow += (FColumn == 0 ? (FRows == 0 ? "\n  {" : ",\n  {") : ", ") + JsonString(name) + ": " + text;
        } else if (FFormat == "plain") {
            // With 6 digits and a name "x" the width is 9, so "1.5" gets 6 spaces before it. The
            // min below keeps the unsigned subtraction from wrapping when the text is wider than
            // the column.
            const std::size_t width = std::max(name.size(), static_cast<std::size_t>(FDigits) + 3);
            FRow += (FColumn == 0 ? "" : "  ") + std::string(width - std::min(width, text.size()), ' ') + text;
        } else {
            FRow += (FColumn == 0 ? "" : FFormat == "csv" ? "," : "\t") + text;
        }
        ++FColumn;
    }

    std::string FFormat;
    int FDigits;
    std::vector<std::string> FNames;
    std::string FRow;
    std::size_t FColumn = 0;
    int FRows = 0;
};

// The equations the operands name, or every named one without parameters.
std::vector<TEquation*> Columns(TSession& session, const std::vector<std::string>& names)
{
    TEquations& equations = session.Evaluator.Equations();
    std::vector<TEquation*> columns;
    if (names.empty()) {
        // Equations without a name or with parameters are passed over here, whereas naming one
        // with parameters as an operand is an error.
        for (int i = 0; i < equations.Count(); ++i) {
            if (!equations.Items(i)->GetName().empty() && equations.Items(i)->Locals().Count() == 0)
                columns.push_back(equations.Items(i));
        }
        return columns;
    }
    for (const std::string& name : names) {
        TEquation* equation = equations.Items(equations.IndexOf(session.ToModel(name, "<operand>")));
        if (!equation)
            throw TUsageError("the model has no equation named '" + name + "'");
        if (equation->Locals().Count() > 0)
            throw TUsageError("'" + name + "' takes parameters: a table shows only equations without parameters");
        columns.push_back(equation);
    }
    return columns;
}

// The counter's step as a plot computes it; one point needs none.
long double CounterStep(const TSession& session)
{
    const TMathModel& model = session.Document;
    if (model.CounterResolution() == 1)
        return 0;
    // N points have N - 1 gaps: 0 to 10 with 11 points steps by 1. A single point would divide by
    // zero, hence the return above.
    const long double step = (model.CounterEnd - model.CounterStart) / (model.CounterResolution() - 1.0L);
    // Floating-point status flags stay raised until cleared, so those of this division are dropped
    // before any cell is evaluated.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!std::isfinite(step))
        throw TModelError(session.Source + ": Floating point overflow");
    return step;
}

} // namespace

int TableCommand(const TParsedCommand& args)
{
    const int digits = DigitsOption(args);
    const TLocaleText text(args.Has("raw"));
    TSession session(text);
    LoadModel(args, session);
    RequirePoints(session, "to tabulate");
    SeedOption(args);
    session.Rebuild();
    const std::vector<TEquation*> columns =
        Columns(session, std::vector<std::string>(args.Operands.begin() + 1, args.Operands.end()));
    // The counter is column 0, so columns[i] is named by names[i + 1].
    std::vector<std::string> names = {CounterVariable};
    for (const TEquation* equation : columns)
        names.push_back(text.FromModel(equation->Name()));
    const long double step = CounterStep(session);
    const int32_t points = session.Document.CounterResolution();

    TPlotWatch watch(session.Evaluator, "tabulating");
    // Declared after watch so that it is destroyed first: its thread, which may set Cancelled, is
    // joined while watch still exists.
    const TTimeLimit limit(TimeoutOption(args), &watch.Progress().Cancelled);
    watch.Progress().Points.store(points, std::memory_order_relaxed);
    const auto stopped = [&] {
        limit.Check();
        if (watch.Interrupted())
            throw TInterrupted();
    };
    TTablePrinter out(args.Last("format", "plain"), digits, names);
    int code = ExitSuccess;
    long double counter = session.Document.CounterStart;
    for (int32_t point = 0; point < points; ++point) {
        session.Document.Counter = counter;
        out.Cell(Complex(counter, 0));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            try {
                out.Cell(columns[i]->Evaluate());
            } catch (const Exception& e) {
                // A cancelled evaluation can arrive here as an ordinary exception; stopped() then
                // throws in its place, so that it is not printed as a failed cell.
                stopped();
                PrintError(session.Source + ": " + PlotPlace(names[i + 1], counter) + ": " + e.Message());
                out.Empty();
                code = ExitModelError;
            }
        }
        out.EndRow();
        watch.Progress().Done.store(point + 1, std::memory_order_relaxed);
        stopped();
        const long double next = counter + step;
        // An overflow after the last point is ignored, since no row uses that value.
        if (!std::isfinite(next) && point + 1 < points) {
            std::feclearexcept(FE_ALL_EXCEPT);
            throw TModelError(session.Source + ": " + PlotPlace("", counter) + ": Floating point overflow");
        }
        counter = next;
    }
    watch.EndProgress();
    return code;
}

} // namespace kv
