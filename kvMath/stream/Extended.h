#pragma once

#include <cstdint>

namespace kv {

// The 10 bytes of an x87 extended float as files store it, little-endian: the
// 64-bit significand with its explicit integer bit, then a 16-bit word holding
// the sign (top bit) and the biased exponent (bias 16383).
constexpr int ExtendedSize = 10;

void EncodeExtended(long double value, uint8_t bytes[ExtendedSize]);
long double DecodeExtended(const uint8_t bytes[ExtendedSize]);

} // namespace kv
