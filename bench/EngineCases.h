#pragma once

// The evaluation cases of the engine's benchmarks: each a model whose last
// equation is evaluated over a sweep of inputs, x and y in (0, 1) and nine
// more values v1 .. v9. Through the public API alone, so that a program
// linked with the shared library runs them as one linked with the static
// archive does.
#include "kvMath/kvMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::bench {

struct TEngineCase {
    const char* Name;
    bool Nine;                      // reads the nine variables v1 .. v9
    std::vector<const char*> Model; // the last line is the one evaluated
    bool Faults;
};

constexpr int ChainLength = 40;

// e0: x, e1: e0+e0, ... e40: e39+e39, each line computed once.
inline std::vector<const char*> ChainModel()
{
    static std::vector<std::string> lines;
    if (lines.empty()) {
        lines.push_back("e0: x");
        for (int i = 1; i <= ChainLength; ++i)
            lines.push_back("e" + std::to_string(i) + ": e" + std::to_string(i - 1) + "+e" + std::to_string(i - 1));
    }
    std::vector<const char*> model;
    for (const std::string& line : lines)
        model.push_back(line.c_str());
    return model;
}

inline const std::vector<TEngineCase>& EngineCases()
{
    static const std::vector<TEngineCase> cases = {
        {"literal", false, {"k: 1"}, false}, // the fixed cost of an evaluation
        {"polynomial", false, {"p: x^3-2*x^2+3*x-4"}, false},
        {"typical_model", false, {"Y: Sin(x)*Cos(3*x)+x^2"}, false},
        {"mixed_complex", false, {"z: 2*x+Sin(x)-1.5j"}, false},
        {"complex_trigonometric", false, {"c: Sin(x+y*1j)*Exp(-x*1j)"}, false},
        {"trigonometric", false, {"t: Sin(x)*Cos(y)+Exp(-x/2)"}, false},
        {"nine_variables", true, {"s: v1*v2+v3*v4+v5*v6+v7*v8+v9"}, false},
        {"equation_calls", false, {"f(u;v): u*v-u", "g: f(x;x+1)+f(x;2)"}, false},
        {"if_and_or", false, {"w: If(x>0.5 and y<0.3 or x<0.1; x*2; y-1)"}, false},
        {"call_chain", false, ChainModel(), false}, // 40 lines, each calling the last twice
        {"fault_0_div_0", false, {"q: (x-x)/0"}, true},
    };
    return cases;
}

// f0(u): u, f1(u): f0(u)+f0(u), ... f40(u): f39(u)+f39(u), and t: f40(x):
// 2^40 calls, each level computed once with its argument.
inline std::vector<const char*> CallTreeModel()
{
    static std::vector<std::string> lines;
    if (lines.empty()) {
        lines.push_back("f0(u): u");
        for (int i = 1; i <= ChainLength; ++i) {
            const std::string callee = "f" + std::to_string(i - 1) + "(u)";
            lines.push_back("f" + std::to_string(i) + "(u): " + callee + "+" + callee);
        }
        lines.push_back("t: f" + std::to_string(ChainLength) + "(x)");
    }
    std::vector<const char*> model;
    for (const std::string& line : lines)
        model.push_back(line.c_str());
    return model;
}

// The case of that name; there is one.
inline const TEngineCase& EngineCase(const std::string& name)
{
    for (const TEngineCase& c : EngineCases()) {
        if (c.Name == name)
            return c;
    }
    throw std::logic_error("no engine case " + name);
}

constexpr std::size_t InputCount = 1024;

// The sweep's inputs, prepared once.
struct TInputs {
    std::array<long double, InputCount> X, Y;
    std::array<std::array<long double, 9>, InputCount> V;
    TInputs()
    {
        for (std::size_t i = 0; i < InputCount; ++i) {
            X[i] = (static_cast<long double>(i) + 0.5L) / InputCount;
            Y[i] = std::fmod(X[i] * 7.31L, 1.0L);
            for (int k = 0; k < 9; ++k)
                V[i][static_cast<std::size_t>(k)] = X[i] + k;
        }
    }
};
inline const TInputs Inputs;

// The engine's variables: setting a point copies only what the case reads.
struct TEngineVariables {
    long double X = 0, Y = 0;
    long double V[9] = {};
    bool Nine = false;

    void Set(std::size_t i)
    {
        X = Inputs.X[i];
        Y = Inputs.Y[i];
        if (Nine)
            std::copy(Inputs.V[i].begin(), Inputs.V[i].end(), V);
    }
};

// An evaluator with the case's variables bound and its model built.
struct TEngine {
    TkvMathEvaluator Evaluator;
    TEquation* Equation = nullptr;

    TEngine(const TEngineCase& c, TEngineVariables& s)
    {
        Evaluator.Variables().Add("x", &s.X, nullptr);
        Evaluator.Variables().Add("y", &s.Y, nullptr);
        for (int k = 0; k < 9; ++k)
            Evaluator.Variables().Add("v" + std::to_string(k + 1), &s.V[k], nullptr);
        for (const char* line : c.Model) {
            Equation = Evaluator.Equations().Add(line);
            if (!Equation->Build())
                throw std::runtime_error(std::string(line) + ": " + Equation->Message());
        }
    }
};

} // namespace kv::bench
