#include "kvMath/core/Names.h"

#include <array>

namespace kv {

namespace {

// Upper case of every Windows-1252 character: ASCII letters, the accented
// letters from 0xE0 (except the division sign 0xF7), and š, œ, ž, ÿ. The
// process locale plays no part, so names compare alike on every machine and
// thread.
constexpr std::array<unsigned char, 256> UpperCaseTable()
{
    std::array<unsigned char, 256> upper{};
    for (int c = 0; c < 256; ++c)
        upper[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        upper[c] = static_cast<unsigned char>(c - 32);
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7)
            upper[c] = static_cast<unsigned char>(c - 32);
    }
    upper[0x9A] = 0x8A; // š
    upper[0x9C] = 0x8C; // œ
    upper[0x9E] = 0x8E; // ž
    upper[0xFF] = 0x9F; // ÿ
    return upper;
}

constexpr std::array<unsigned char, 256> UpperCase = UpperCaseTable();

} // namespace

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCase[static_cast<unsigned char>(a[i])] != UpperCase[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

// FNV-1a over the upper-case letters.
std::size_t NameHash(std::string_view name)
{
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= UpperCase[static_cast<unsigned char>(c)];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace kv
