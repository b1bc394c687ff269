// A first program: a double of the host's, an expression without a name, a
// function with state, a build error with its column, and a fault.
#include "kvMath/kvMath.h"
#include <iostream>

int main()
{
    kv::TkvMathEvaluator evaluator;
    double x = 3;                                   // read where it is at every evaluation
    evaluator.Variables().Add("x", &x);
    int calls = 0;
    evaluator.Functions().Add("Count", 1, [&](std::span<const kv::TComplex> args) { ++calls; return args[0]; });
    std::cout << kv::TExpression(evaluator, "Count(x^2+1)").EvaluateReal() << " after " << calls << " call\n";
    kv::TExpression typo(evaluator, "x^^2");        // a build error is a value
    std::cout << typo.BuildResult().Message << " at column " << typo.BuildResult().Position << '\n';
    try {
        kv::TExpression(evaluator, "Ln(x-3)").Evaluate();
    } catch (const kv::EMathError& fault) {         // a fault is an exception
        std::cout << fault.what() << '\n';
    }
}
