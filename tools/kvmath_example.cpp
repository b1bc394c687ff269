// Builds a small model, binds a host variable and evaluates every equation.
#include "kvMath/kvMath.h"

#include <cstdio>
#include <iostream>

int main()
{
    TkvMathEvaluator evaluator;
    long double counter = 0.0L;
    // The evaluator gets the variable's address, so the loop below changes C just by assigning
    // counter, with no rebuild.
    evaluator.Variables().Add("C", &counter, nullptr);

    const char* model[] = {
        "f(u;v): u*v-u      {a helper with two parameters}",
        "X: Cos(C)",
        "Y: Sin(C) + f(C;2)",
        "Z: 2*C+Sin(C)-1.5j",
    };
    // Each equation is built as soon as it is added, so f stands before Y, which calls it.
    for (const char* line : model) {
        TEquation* equation = evaluator.Equations().Add(line);
        if (!equation->Build()) {
            std::cerr << "Error: " << equation->Message() << " (position:" << equation->Position() << ")\n";
            return 2;
        }
    }
    // 0.5 is exact in binary, so the sum reaches 1.0 exactly and the loop runs three times: 0, 0.5
    // and 1.
    for (counter = 0.0L; counter <= 1.0L; counter += 0.5L) {
        std::printf("C = %.2Lf\n", counter);
        for (int i = 0; i < evaluator.Equations().Count(); ++i) {
            TEquation* equation = evaluator.Equations().Items(i);
            // Skips f, whose parameters u and v have no values here.
            if (equation->Locals().Count() > 0)
                continue;
            const TComplex value = equation->Evaluate();
            std::printf("  %s = (%.18Lg, %.18Lg)\n", equation->GetName().c_str(), value.Real, value.Imag);
        }
    }
    return 0;
}
