#pragma once

#include "kvMath/fpu/FloatingPoint.h"

#include <cstdint>
#include <limits>

namespace kv {

// The built-ins on a real argument (imaginary part zero, of either sign). Each
// gives the real part of what its complex routine gives, bit for bit, with the
// same faults; where that result is not real, or its real part would depend on
// the sign of the zero imaginary part, it gives NaN instead, without a fault,
// and the caller takes the complex routine. (A fault-free computation on finite
// values never gives NaN, so NaN says "not here".) The complex routines of the
// real-only built-ins are these forms with the test of the imaginary part.
using TRealFunction = long double (*)(long double);
using TRealOperator = long double (*)(long double, long double);

inline constexpr long double NotReal = std::numeric_limits<long double>::quiet_NaN();

inline long double TruthValue(bool value) { return value ? 1.0L : 0.0L; }

// The four complex primitives on real operands. A product's real part is
// a·b − 0·0 and a quotient's (0·0 + a·b) / (b·b + 0·0): both come out as below
// when the zero imaginary parts are +0; with a -0 among them they can differ
// only when a·b is zero (see the machine's real programs).
inline long double RealSum(long double a, long double b) { return a + b; }
inline long double RealDifference(long double a, long double b) { return a - b; }
inline long double RealProduct(long double a, long double b) { return a * b; }
inline long double RealQuotient(long double a, long double b) { return (0.0L + a * b) / (b * b); }

inline long double RealGreater(long double a, long double b) { return TruthValue(a > b); }
inline long double RealLess(long double a, long double b) { return TruthValue(a < b); }
inline long double RealGreaterEqual(long double a, long double b) { return TruthValue(a >= b); }
inline long double RealLessEqual(long double a, long double b) { return TruthValue(a <= b); }
inline long double RealEqual(long double a, long double b) { return TruthValue(a == b); }
inline long double RealNotEqual(long double a, long double b) { return TruthValue(a != b); }
inline long double RealAnd(long double a, long double b) { return TruthValue(a != 0 && b != 0); }
inline long double RealOr(long double a, long double b) { return TruthValue(a != 0 || b != 0); }
inline long double RealXor(long double a, long double b) { return TruthValue((a != 0) != (b != 0)); }

// Remainder of the truncated quotient, with the sign of a; 0 for a zero divisor.
long double RealRemainder(long double a, long double b);

// The power of a real base to an integral exponent by square-and-multiply: one
// chain of products in which a fault can only follow from the one before.
inline long double IntegralPower(long double base, int32_t n)
{
    long double r = 1.0L;
    if (n != 0) {
        uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        long double p = base;
        for (;;) {
            const bool bit = m & 1u;
            m >>= 1;
            if (bit)
                r = r * p;
            if (m == 0)
                break;
            p = p * p;
        }
    }
    return n < 0 ? 1.0L / r : r;
}

// The power's cases on a real base and exponent: an integral exponent (beyond
// the 32-bit range, the invalid operation), else a positive base. False when
// neither applies and the power is the complex one.
bool RealPowerCase(long double base, long double exponent, long double& power);
long double RealPower(long double base, long double exponent);

long double RealNot(long double x);
long double RealExp(long double x);
long double RealTan(long double x);
long double RealAbs(long double x);
long double RealSqrt(long double x);
long double RealU(long double x);
long double RealRect(long double x);
long double RealSinc(long double x);
long double RealLn(long double x);
long double RealImp(long double x);
long double RealRound(long double x);
long double RealInt(long double x);
long double RealOdd(long double x);
long double RealCosh(long double x);
long double RealSinh(long double x);
long double RealTanh(long double x);
long double RealRe(long double x);
long double RealDiode(long double x);
long double RealAsin(long double x);

// The real form of a function whose complex routine gives a real argument an
// imaginary zero of a sign that depends on the argument, with that sign: in
// sign, the sign bit of the argument's imaginary zero, out the result's.
using TSignedRealFunction = long double (*)(long double x, unsigned& sign);
long double SignedRealExp(long double x, unsigned& sign);
long double SignedRealSinh(long double x, unsigned& sign);
long double SignedRealSin(long double x, unsigned& sign);
long double SignedRealCos(long double x, unsigned& sign);
long double RealACos(long double x);
long double RealATan(long double x);

} // namespace kv
