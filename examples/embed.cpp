// Embeds the engine: a host variable bound to the counter C, a model of two
// equations built once, then evaluated as often as the host likes.
#include "kvMath/core/NumberText.h"
#include "kvMath/kvMath.h"

#include <iostream>

int main()
{
    kv::TkvMathEvaluator evaluator;
    long double c = 0; // read by every evaluation: set it, then evaluate
    evaluator.Variables().Add("C", &c, nullptr);

    kv::TEquation* square = evaluator.Equations().Add("sq(u): u*u");
    kv::TEquation* y = evaluator.Equations().Add("Y: sq(C)-2*C+1");
    for (kv::TEquation* equation : {square, y}) {
        if (!equation->Build()) {
            std::cerr << equation->Text() << ": " << equation->Message() << " at " << equation->Position() << '\n';
            return 1;
        }
    }

    for (c = 0; c <= 3; c += 0.5L)
        std::cout << "C = " << kv::FormatGeneral(c) << "  Y = " << kv::FormatGeneral(y->EvaluateReal()) << '\n';

    // Complex values: j marks an imaginary number.
    c = 2;
    kv::TEquation* product = evaluator.Equations().Add("p: (C+1j)*(C+2j)");
    product->Build();
    const kv::TComplex value = product->Evaluate();
    std::cout << "p = " << kv::FormatGeneral(value.Real) << " + " << kv::FormatGeneral(value.Imag) << "j\n";

    // A fault raises an exception with the engine's message.
    c = 1;
    kv::TEquation* faulty = evaluator.Equations().Add("q: Ln(C-1)");
    faulty->Build();
    try {
        faulty->EvaluateReal();
    } catch (const kv::EMathError& error) {
        std::cout << "q: " << error.what() << '\n';
    }
    return 0;
}
