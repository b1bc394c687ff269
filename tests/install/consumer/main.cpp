// Evaluates a small model with the installed engine: a host variable, an
// equation with parameters called by another, and a complex result.
#include "kvMath/core/NumberText.h"
#include "kvMath/kvMath.h"

#include <iostream>

int main()
{
    kv::TkvMathEvaluator evaluator;
    long double c = 2;
    evaluator.Variables().Add("C", &c, nullptr);
    kv::TEquation* f = evaluator.Equations().Add("f(u;v): u*v-u");
    kv::TEquation* y = evaluator.Equations().Add("Y: f(C;3)+Sqrt(-4)");
    for (kv::TEquation* equation : {f, y}) {
        if (!equation->Build()) {
            std::cerr << equation->Message() << '\n';
            return 1;
        }
    }
    const kv::TComplex value = y->Evaluate();
    std::cout << y->GetName() << " = (" << kv::FormatGeneral(value.Real) << "," << kv::FormatGeneral(value.Imag) << ")\n";
    return 0;
}
