/*
 * Pairs a document with an evaluator whose variables point at the document's own fields. One
 * ordered list of names and addresses drives both the constructor, which registers the variables,
 * and the check that compares an evaluator against that list. A copy carries over settings, syntax
 * characters, evaluation paths and equation texts, but not the registries or hooks, so BoundAsTwin
 * tests those before a copy can stand in for its source.
 */
#include "app/document/BoundModel.h"

#include "kvMath/evaluator/EvaluatorContext.h"

#include <utility>
#include <vector>

namespace kv {

namespace {

// The variables of a bound document in their order, each with what it reads.
std::vector<std::pair<const char*, const long double*>> Bindings(const TMathModel& document)
{
    // The addresses point into the given document, so the list serves only while that document
    // lives and stays in place.
    std::vector<std::pair<const char*, const long double*>> bindings = {{CounterVariable, &document.Counter}};
    for (const TModelSetting& setting : TMathModel::Settings)
        bindings.emplace_back(setting.Variable, &(document.*setting.Field));
    return bindings;
}

bool SameValue(const TComplex& a, const TComplex& b)
{
    // Compared as numbers, not bits: 0 equals -0, and a NaN part makes two values differ.
    return a.Real == b.Real && a.Imag == b.Imag;
}

// Two registries with the same items in the same order, by the given test of a pair.
template <class TRegistry, class TSame>
bool SameItems(const TRegistry& a, const TRegistry& b, TSame same)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Items(i)->Name() != b.Items(i)->Name() || !same(*a.Items(i), *b.Items(i)))
            return false;
    }
    return true;
}

bool SameConstants(const TConstants& a, const TConstants& b)
{
    return SameItems(a, b, [](const TConstant& c, const TConstant& d) { return SameValue(c.Value(), d.Value()); });
}

bool SameFunctions(const TFunctions& a, const TFunctions& b)
{
    return SameItems(a, b, [](const TFunction& f, const TFunction& g) {
        // The counts are compared first, so SameRoutine gets one count that holds for both
        // routines.
        return f.ParamCount() == g.ParamCount() && SameRoutine(f.Proc(), g.Proc(), f.ParamCount());
    });
}

bool SameOperators(const TOperators& a, const TOperators& b)
{
    return SameItems(a, b,
                     [](const TOperator& o, const TOperator& p) { return o.Level() == p.Level() && o.Proc() == p.Proc(); });
}

bool BoundToDocument(const TVariables& variables, const TMathModel& document)
{
    const auto bindings = Bindings(document);
    // Equal counts keep the index into bindings within range below.
    if (variables.Count() != static_cast<int>(bindings.size()))
        return false;
    for (int i = 0; i < variables.Count(); ++i) {
        const TVariable& v = *variables.Items(i);
        const auto& [name, storage] = bindings[static_cast<std::size_t>(i)];
        // The address is compared, not the number behind it: an evaluator bound to another
        // document with equal settings is refused.
        if (v.Name() != name || v.RealPart() != storage || v.ImagPart() != nullptr)
            return false;
    }
    return true;
}

} // namespace

TBoundModel::TBoundModel()
{
    for (const auto& [name, storage] : Bindings(Document))
        Evaluator.Variables().Add(name, storage, nullptr);
}

void TBoundModel::CopyFrom(const TkvMathEvaluator& evaluator, const TMathModel& document)
{
    // Counter and Model are not among the settings, so the copy keeps its own.
    for (const TModelSetting& setting : TMathModel::Settings)
        Document.SetValue(setting, document.Value(setting));
    Evaluator.SetDecimalPoint(evaluator.DecimalPoint());
    Evaluator.SetImaginary(evaluator.Imaginary());
    Evaluator.SetOpenParentesis(evaluator.OpenParentesis());
    Evaluator.SetCloseParentesis(evaluator.CloseParentesis());
    Evaluator.SetSeparator(evaluator.Separator());
    Evaluator.SetOpenComment(evaluator.OpenComment());
    Evaluator.SetCloseComment(evaluator.CloseComment());
    SetEvaluationPaths(Evaluator, EvaluationPaths(evaluator));
    const TEquations& equations = evaluator.Equations();
    // Nothing clears earlier equations, so a second copy into the same pair would append its lines
    // to the first's.
    for (int i = 0; i < equations.Count(); ++i)
        Evaluator.Equations().Add(equations.Items(i)->Text());
}

bool BoundAsTwin(const TkvMathEvaluator& evaluator, const TMathModel& document)
{
    const TBoundModel fresh;
    // The variables are not compared with those of fresh, which point into fresh's own document;
    // they are checked against the given document instead.
    return !evaluator.OnAcceptLabel && SameConstants(evaluator.Constants(), fresh.Evaluator.Constants()) &&
           SameFunctions(evaluator.Functions(), fresh.Evaluator.Functions()) &&
           SameOperators(evaluator.Operators(), fresh.Evaluator.Operators()) &&
           BoundToDocument(evaluator.Variables(), document);
}

} // namespace kv
