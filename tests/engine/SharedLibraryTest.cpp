// The shared library, through its public API alone: it makes machine code for
// real programs as the static archive does, in pages mapped twice, never
// writable and executable through one address.
#include "kvMath/kvMath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace kv {

namespace {

// The permissions of the process's mappings of the engine's code pages.
std::set<std::string> CodeMappings()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("kvmath-code") != std::string::npos)
            found.insert(line.substr(line.find(' ') + 1, 4));
    }
    return found;
}

TEST(SharedLibrary, GeneratesCodeForRealPrograms)
{
    if (const char* jit = std::getenv("KV_JIT"); jit && std::string(jit) == "0")
        GTEST_SKIP() << "KV_JIT=0";
    TkvMathEvaluator evaluator;
    long double x = 0.5L;
    evaluator.Variables().Add("x", &x, nullptr);
    TEquation* p = evaluator.Equations().Add("p: x^3-2*x^2+3*x-4");
    ASSERT_TRUE(p->Build());
    EXPECT_EQ(p->EvaluateReal(), 0.5L * (0.5L * 0.5L) - 2 * (0.5L * 0.5L) + 3 * 0.5L - 4);
    EXPECT_EQ(CodeMappings(), (std::set<std::string>{"r-xs", "rw-s"}));
}

} // namespace

} // namespace kv
