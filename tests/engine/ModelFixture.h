#pragma once

#include "kvMath/evaluator/EvaluatorContext.h"
#include "kvMath/kvMath.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace kv {

// The message of the error an evaluation raises, or "no error".
inline std::string ErrorOf(TEquation& equation)
{
    try {
        equation.Evaluate();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

// Evaluates once, an error aside. The first evaluation after a change of the
// model links the equations it calls; code that computes them in place is
// made after it. Tests of the code's values and faults evaluate again.
inline void Warm(TEquation& equation)
{
    try {
        equation.Evaluate();
    } catch (const Exception&) {
    }
}

// The evaluator's paths with and without machine code: real programs as
// machine code (and complex programs where those have none), interpreted, and
// complex programs alone as machine code (no real programs). Tests of values
// and faults run through each.
inline const uint8_t CodePaths[] = {AllEvaluationPaths, AllEvaluationPaths & ~epGeneratedCode,
                                    epCachedCalls | epGeneratedCode};

// A model of a few lines on a fresh evaluator, with the host variable x bound
// to real storage; failed-build messages are collected instead of printed.
class TModel {
public:
    explicit TModel(std::initializer_list<const char*> lines = {})
    {
        Evaluator.Variables().Add("x", &X, nullptr);
        Evaluator.OnShowMessage = [this](TEquation*, const std::string& message) { Shown += message + "|"; };
        for (const char* line : lines)
            Add(line);
    }

    TEquation& Add(const std::string& text)
    {
        TEquation* equation = Evaluator.Equations().Add(text);
        equation->Build();
        return *equation;
    }

    TEquation& Last() { return *Evaluator.Equations().Items(Evaluator.Equations().Count() - 1); }

    // The compiled list as text: numbers, j for imaginary literals, operator
    // names, $variable, #constant, @parameter, Function() and equation[].
    static std::string Code(TEquation& equation)
    {
        TkvMathEvaluator& e = *equation.Evaluator();
        std::string out;
        for (const TInstruction* n = equation.First(); n; n = n->Next) {
            if (!out.empty())
                out += ' ';
            char number[64];
            switch (n->Kind) {
            case ikRealNumber:
            case ikImaginaryNumber:
                std::snprintf(number, sizeof number, "%.18Lg%s", n->Value, n->Kind == ikImaginaryNumber ? "j" : "");
                out += number;
                break;
            case ikOperator: out += e.Operators().Items(n->Index)->Name(); break;
            case ikConstant: out += "#" + e.Constants().Items(n->Index)->Name(); break;
            case ikVariable: out += "$" + e.Variables().Items(n->Index)->Name(); break;
            case ikLocalVariable: out += "@" + equation.Locals().Items(n->Index)->Name(); break;
            case ikFunction: out += e.Functions().Items(n->Index)->Name() + "()"; break;
            case ikLocalFunction: out += e.Equations().Items(n->Index)->GetName() + "[]"; break;
            default: out += "?"; break;
            }
        }
        return out;
    }

    long double X = 0.0L;
    std::string Shown;
    TkvMathEvaluator Evaluator;
};

} // namespace kv
