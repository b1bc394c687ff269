// The decimal parser on arbitrary text in a view that ends where its memory
// ends, and the general format of arbitrary 80-bit values at every digit count,
// parsed back within the format's rounding.
#include "kvMath/core/NumberText.h"
#include "kvMath/stream/Extended.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace kv {

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void ParseArbitraryText(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const char separator = static_cast<char>(data[0]);
    const std::unique_ptr<char[]> exact(new char[size - 1]); // no terminator after the view
    std::memcpy(exact.get(), data + 1, size - 1);
    long double value = 0;
    if (ParseNumber(std::string_view(exact.get(), size - 1), value, separator))
        Require(std::isfinite(value));
    int32_t integer = 0;
    ParseInteger(std::string_view(exact.get(), size - 1), integer);
}

// Rounding to d significant digits moves a value by at most half a unit of its
// last digit, 0.5 * 10^(1-d) of its magnitude; parsing back rounds once more,
// by at most half a unit of the 64-bit significand (or of the denormals' spacing).
void FormatAndParseBack(long double v, int digits)
{
    if (!std::isfinite(v))
        return;
    const long double rounding = 0.5L * std::pow(10.0L, 1 - digits);
    long double back = 0;
    if (!ParseNumber(FormatGeneral(v, digits), back)) {
        Require(std::fabs(v) > std::numeric_limits<long double>::max() / (1 + rounding)); // rounded beyond the range
        return;
    }
    const long double bound = (rounding + std::numeric_limits<long double>::epsilon()) * std::fabs(v) +
                              std::numeric_limits<long double>::denorm_min();
    Require(std::fabs(back - v) <= bound);
    if (digits == 21)
        Require(back == v); // 21 digits tell every 80-bit value apart
}

} // namespace

// The fuzzer's entry point: C linkage, so its name stands unmangled in the namespace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ParseArbitraryText(data, size);
    if (size < ExtendedSize)
        return 0;
    // The byte after the value picks the digit count; 21 digits always round-trip exactly.
    const long double value = DecodeExtended(data);
    if (size > ExtendedSize)
        FormatAndParseBack(value, 1 + data[ExtendedSize] % 21);
    FormatAndParseBack(value, 21);
    return 0;
}

} // namespace kv
