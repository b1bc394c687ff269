// Evaluates built-ins through the engine, and the C library's long double
// functions beside them, on arguments read from standard input; the accuracy
// table's script (scripts/accuracy.py) compares both with a high-precision
// reference. One request a line:
//   NAME re im [re im]      a function's argument, or an operator's two
// (each part an integer significand and a binary exponent: "m e", exact), and
// one answer a line:
//   ENGINE_RE ENGINE_IM LIBRARY_RE LIBRARY_IM
// each as "m e", "nan" or "inf"/"-inf"; the engine's as "error:MESSAGE" where
// it raises, the library's as "- -" where it has no such function.
#include "kvMath/kvMath.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

// The C library's complex functions (C++'s <complex.h> does not declare them).
using TLongComplex = _Complex long double;
extern "C" {
TLongComplex cexpl(TLongComplex);
TLongComplex clogl(TLongComplex);
TLongComplex csqrtl(TLongComplex);
TLongComplex csinl(TLongComplex);
TLongComplex ccosl(TLongComplex);
TLongComplex ctanl(TLongComplex);
TLongComplex csinhl(TLongComplex);
TLongComplex ccoshl(TLongComplex);
TLongComplex ctanhl(TLongComplex);
TLongComplex casinl(TLongComplex);
TLongComplex cacosl(TLongComplex);
TLongComplex catanl(TLongComplex);
TLongComplex cpowl(TLongComplex, TLongComplex);
long double cabsl(TLongComplex);
}

namespace {

using kv::TComplex;

TLongComplex Pair(long double re, long double im)
{
    TLongComplex z;
    __real__ z = re;
    __imag__ z = im;
    return z;
}

// The library's counterpart of a built-in: its real function where both
// arguments are real, its complex one otherwise; false where it has none.
bool Library(const std::string& name, TComplex a, TComplex b, TComplex& out)
{
    const bool real = a.Imag == 0 && b.Imag == 0;
    const TLongComplex z = Pair(a.Real, a.Imag), w = Pair(b.Real, b.Imag);
    using TReal = long double (*)(long double);
    using TComplexFunction = TLongComplex (*)(TLongComplex);
    static const std::map<std::string, std::pair<TReal, TComplexFunction>> functions = {
        {"Exp", {expl, cexpl}},   {"Ln", {logl, clogl}},     {"Sqrt", {sqrtl, csqrtl}}, {"Sin", {sinl, csinl}},
        {"Cos", {cosl, ccosl}},   {"Tan", {tanl, ctanl}},    {"Sinh", {sinhl, csinhl}}, {"Cosh", {coshl, ccoshl}},
        {"Tanh", {tanhl, ctanhl}}, {"Asin", {asinl, casinl}}, {"ACos", {acosl, cacosl}}, {"ATan", {atanl, catanl}},
    };
    TLongComplex r;
    if (const auto f = functions.find(name); f != functions.end()) {
        // The real functions only inside their real domains.
        const bool domain = !((name == "Ln" || name == "Sqrt") && a.Real < 0) &&
                            !((name == "Asin" || name == "ACos") && std::fabs(a.Real) > 1);
        r = real && domain ? Pair(f->second.first(a.Real), 0.0L) : f->second.second(z);
    } else if (name == "Abs") {
        r = Pair(cabsl(z), 0.0L);
    } else if (name == "^") {
        r = real && a.Real > 0 ? Pair(powl(a.Real, b.Real), 0.0L) : cpowl(z, w);
    } else if (name == "*") {
        r = z * w;
    } else if (name == "/") {
        r = z / w;
    } else if (name == "+") {
        r = z + w;
    } else if (name == "-") {
        r = z - w;
    } else {
        return false;
    }
    out = {__real__ r, __imag__ r};
    return true;
}

std::string Exact(long double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(v), &exponent); // in [0.5, 1), or 0
    const auto significand = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    return (std::signbit(v) ? "-" : "") + std::to_string(significand) + ' ' + std::to_string(exponent - 64);
}

long double Read(std::istream& in)
{
    std::string significand;
    int exponent = 0;
    in >> significand >> exponent;
    const bool negative = significand.starts_with('-');
    const long double magnitude = std::ldexp(static_cast<long double>(std::stoull(significand.substr(negative))), exponent);
    return negative ? -magnitude : magnitude;
}

bool IsOperator(const std::string& name) { return !name.empty() && !std::isalpha(static_cast<unsigned char>(name[0])); }

} // namespace

int main()
{
    kv::TkvMathEvaluator evaluator;
    TComplex a{}, b{};
    evaluator.Variables().Add("a", &a.Real, &a.Imag);
    evaluator.Variables().Add("b", &b.Real, &b.Imag);
    std::map<std::string, kv::TEquation*> equations;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        const bool binary = IsOperator(name) || name == "and" || name == "or" || name == "xor";
        a = {Read(in), Read(in)};
        b = binary ? TComplex{Read(in), Read(in)} : TComplex{};
        kv::TEquation*& equation = equations[name];
        if (!equation) {
            equation = evaluator.Equations().Add("r: " + (binary ? "a " + name + " b" : name + "(a)"));
            equation->Build();
        }
        std::string engine;
        try {
            const TComplex v = equation->Evaluate();
            engine = Exact(v.Real) + ' ' + Exact(v.Imag);
        } catch (const kv::Exception& e) {
            engine = "error:" + std::string(e.Message());
            for (char& c : engine)
                c = c == ' ' ? '_' : c;
        }
        TComplex library{};
        const bool has = Library(name, a, b, library);
        std::cout << engine << ' ' << (has ? Exact(library.Real) + ' ' + Exact(library.Imag) : "- -") << '\n';
    }
    return 0;
}
