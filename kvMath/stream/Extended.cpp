/*
 * Converts a long double to and from its ten-byte file form by arithmetic on the value, so neither
 * direction depends on how memory lays the number out. Encoding sorts out NaN, infinity and zero
 * first, because frexp gives a usable exponent only for the finite nonzero values left.
 */
#include "kvMath/stream/Extended.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr int Bias = 16383;
constexpr int SignificandBits = 64;
constexpr uint16_t MaxExponent = 0x7FFF;
// A denormal's significand counts units of 2^(1 - Bias - 63).
constexpr int DenormalScale = Bias - 1 + SignificandBits - 1;

void Store(uint8_t bytes[ExtendedSize], uint64_t significand, uint16_t signExponent)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(significand >> (8 * i));
    bytes[8] = static_cast<uint8_t>(signExponent);
    bytes[9] = static_cast<uint8_t>(signExponent >> 8);
}

} // namespace

void EncodeExtended(long double value, uint8_t bytes[ExtendedSize])
{
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    const long double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        // Every NaN is written as this one quiet pattern: the sign survives, the payload does not.
        Store(bytes, 0xC000000000000000ull, sign | MaxExponent);
        return;
    }
    if (std::isinf(value)) {
        Store(bytes, 0x8000000000000000ull, sign | MaxExponent);
        return;
    }
    if (magnitude == 0) {
        Store(bytes, 0, sign);
        return;
    }
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    // frexp's fraction lies in [0.5, 1) but the format counts from [1, 2), hence the - 1. For 1.0
    // it gives 0.5 and exponent 1, so biased is 16383 and the significand 0.5 * 2^64 =
    // 0x8000000000000000.
    const int biased = exponent - 1 + Bias;
    if (biased <= 0) {
        // Too small for a normal exponent, so the exponent field stays 0: 2^-16383 is scaled by
        // 2^16445 and stored as 2^62, with the integer bit clear.
        Store(bytes, static_cast<uint64_t>(std::ldexp(magnitude, DenormalScale)), sign);
        return;
    }
    Store(bytes, static_cast<uint64_t>(std::ldexp(fraction, SignificandBits)),
          static_cast<uint16_t>(sign | biased));
}

long double DecodeExtended(const uint8_t bytes[ExtendedSize])
{
    uint64_t significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | bytes[i];
    const uint16_t signExponent = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = signExponent & 0x8000;
    const int biased = signExponent & MaxExponent;
    long double magnitude;
    // The shift drops the explicit integer bit, so the fraction bits alone tell infinity from NaN.
    if (biased == MaxExponent)
        magnitude = (significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                            : std::numeric_limits<long double>::quiet_NaN();
    else if (biased == 0)
        magnitude = std::ldexp(static_cast<long double>(significand), -DenormalScale);
    else
        magnitude = std::ldexp(static_cast<long double>(significand), biased - Bias - (SignificandBits - 1));
    return negative ? -magnitude : magnitude;
}

} // namespace kv
