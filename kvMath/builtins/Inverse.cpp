#include "kvMath/builtins/Inverse.h"

#include "kvMath/builtins/Constants.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr long double HalfPi = Pi / 2;
constexpr long double Ln2 = 0.693147180559945309417232121458176568L;
constexpr long double Epsilon = std::numeric_limits<long double>::epsilon(); // 2^-63
constexpr long double Largest = std::numeric_limits<long double>::max();
// Between these both parts may be squared and summed without overflow, and
// their squares stay normal.
constexpr long double SafeMin = 0x1p-8189L;
constexpr long double SafeMax = 0x1p8189L;
// Where the library's asin or acos of x/A and the logarithm of A + √(A² − 1)
// still keep their digits.
constexpr long double RealCrossover = 0.6417L;
constexpr long double ImagCrossover = 1.5L;

// Both parts of moderate size: A = (|z + 1| + |z − 1|)/2 and B = x/A, the real
// part asin B or acos B, the imaginary part acosh A, each from terms that do not
// cancel.
TInverseParts ModerateArcsine(long double x, long double y, bool cosine)
{
    const long double xp1 = 1 + x, xm1 = x - 1;
    const long double yy = y * y;
    const long double r = std::sqrt(xp1 * xp1 + yy);
    const long double s = std::sqrt(xm1 * xm1 + yy);
    const long double a = 0.5L * (r + s);
    const long double b = x / a;
    long double real;
    if (b <= RealCrossover) {
        real = cosine ? std::acos(b) : std::asin(b);
    } else {
        // q/x is the cotangent of the real part of asin, √(1 − B²)·A/x
        const long double apx = a + x;
        const long double q = x <= 1 ? std::sqrt(0.5L * apx * (yy / (r + xp1) + (s - xm1)))
                                     : y * std::sqrt(0.5L * (apx / (r + xp1) + apx / (s + xm1)));
        real = cosine ? std::atan(q / x) : std::atan(x / q);
    }
    if (a > ImagCrossover)
        return {real, std::log(a + std::sqrt(a * a - 1))};
    const long double am1 = x < 1 ? 0.5L * (yy / (r + xp1) + yy / (s - xm1)) : 0.5L * (yy / (r + xp1) + (s + xm1));
    return {real, std::log1p(am1 + std::sqrt(am1 * (a + 1)))};
}

} // namespace

TInverseParts ArcsineParts(long double x, long double y, bool cosine)
{
    if (x > SafeMin && x < SafeMax && y > SafeMin && y < SafeMax)
        return ModerateArcsine(x, y, cosine);
    const long double xp1 = 1 + x, xm1 = x - 1;
    if (y <= Epsilon * std::fabs(xm1)) { // y negligible beside the distance to the branch point
        if (x < 1)
            return {cosine ? std::acos(x) : std::asin(x), y / std::sqrt(xp1 * (1 - x))};
        const bool fits = Largest / xp1 > xm1; // (x + 1)(x − 1) does not overflow
        const long double imag = fits ? std::log1p(xm1 + std::sqrt(xp1 * xm1)) : Ln2 + std::log(x);
        if (!cosine)
            return {HalfPi, imag};
        return {fits ? y / std::sqrt(xp1 * xm1) : y / x, imag};
    }
    if (y <= SafeMin) { // then x is 1: √(2(1 − z)) = √y (1 − i)
        const long double root = std::sqrt(y);
        return {cosine ? root : HalfPi - root, root};
    }
    if (Epsilon * y - 1 >= x) // x negligible beside y: asin z = −i ln(2iz)
        return {cosine ? std::atan2(y, x) : x / y, Ln2 + std::log(y)};
    if (x > 1) { // both large
        const long double ratio = x / y;
        return {cosine ? std::atan(y / x) : std::atan(ratio), Ln2 + std::log(y) + 0.5L * std::log1p(ratio * ratio)};
    }
    // x tiny, y moderate: the imaginary part is asinh y
    const long double a = std::sqrt(1 + y * y);
    return {cosine ? HalfPi : x / a, 0.5L * std::log1p(2 * y * (y + a))};
}

TInverseParts ArtanhParts(long double x, long double y)
{
    // atanh z = ln((1 + z)/(1 − z))/2: the real part is
    // ln(|1 + z|²/|1 − z|²)/4 = log1p(4x / ((1 − x)² + y²))/4, the imaginary
    // part arg((1 − x)(1 + x) − y² + 2iy)/2.
    constexpr long double Large = 0x1p8190L; // beyond, atanh z is 1/z + iπ/2 to the last bit
    if (x > Large || y > Large) {
        if (x >= y) {
            const long double ratio = y / x;
            return {(1 / x) / (1 + ratio * ratio), HalfPi};
        }
        const long double ratio = x / y;
        return {(ratio / y) / (1 + ratio * ratio), HalfPi};
    }
    if (x == 1) { // (1 − x)² would vanish beside y², or y² underflow
        if (y == 0)
            return {-Fpu::DivideByZero(), 0.0L};
        const long double real = y <= 1 ? 0.5L * (Ln2 - std::log(y)) + 0.25L * std::log1p(0.25L * y * y)
                                        : 0.25L * std::log1p(4 / (y * y));
        return {real, 0.5L * (HalfPi + std::atan(0.5L * y))};
    }
    const long double w = 1 - x;
    const long double real = 0.25L * std::log1p(4 * x / (w * w + y * y));
    return {real, 0.5L * std::atan2(2 * y, w * (1 + x) - y * y)};
}

} // namespace kv
