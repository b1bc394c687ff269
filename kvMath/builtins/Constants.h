#pragma once

namespace kv {

// Constants of the built-ins, each the extended value nearest to the number
// named (their bit patterns are checked by the tests).
constexpr long double Pi = 3.14159265358979323846264338327950288L; // 0x4000 C90FDAA22168C235
constexpr long double ImpulseWidth = 1.0E-8L;                      // 0x3FE4 ABCC77118461CEFD
constexpr long double RandomScale = 1.0L / 65000.0L;               // 0x3FEF 810E35C08B2351F4
// Below it in magnitude (under pi/2) the cosine is positive and the sine has
// the argument's sign.
constexpr long double CosinePositive = 1.5L;
// From here on in magnitude the real sine and cosine are 0 (where the FPU's
// own instructions give up) and the tangent the invalid 0/0.
constexpr long double TwoTo63 = 0x1p63L;

} // namespace kv
