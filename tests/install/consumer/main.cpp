// Evaluates a small model with the installed engine: a host variable, an
// equation with parameters called by another, a complex result and a fault.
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
    kv::TEquation* q = evaluator.Equations().Add("q: Ln(C-2)");
    for (kv::TEquation* equation : {f, y, q}) {
        if (!equation->Build()) {
            std::cerr << equation->Message() << '\n';
            return 1;
        }
    }
    const kv::TComplex value = y->Evaluate();
    // The library loaded must be the one the headers describe.
    const kv::TVersion version = kv::Version();
    if (version.Major != KV_VERSION_MAJOR || version.Minor != KV_VERSION_MINOR || version.Patch != KV_VERSION_PATCH) {
        std::cerr << "headers " KV_VERSION_TEXT ", library " << version.Major << '.' << version.Minor << '.'
                  << version.Patch << '\n';
        return 1;
    }
    std::cout << y->GetName() << " = (" << kv::FormatGeneral(value.Real) << "," << kv::FormatGeneral(value.Imag) << ")\n";
    // An error raised in the library is caught here by its class.
    try {
        q->Evaluate();
    } catch (const kv::EMathError& e) {
        std::cout << q->GetName() << ": " << e.what() << '\n';
        return 0;
    }
    std::cerr << "no error raised\n";
    return 1;
}
