// The installed editor widget bound to an evaluator: one rebuild of a line.
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/kvMath.h"

#include <QApplication>

#include <iostream>

// Puts one equation into the editor widget, rebuilds the evaluator from it and prints its value,
// 6; a line that fails to build ends with status 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::TkvMathEvaluator evaluator;
    kv::TkvEquationMemo memo;
    memo.SetkvMathEvaluator(&evaluator);
    memo.Lines().Add("a: 2*3");
    // Called directly, since no event loop runs here.
    memo.Rebuild();
    kv::TEquation* a = evaluator.Equations().Items(0);
    if (!a || !a->Built() || a->Status() != 0) {
        std::cerr << "the editor did not build its line\n";
        return 1;
    }
    std::cout << a->GetName() << " = " << kv::FormatGeneral(a->EvaluateReal()) << '\n';
    return 0;
}
