// A host that unmasks floating-point exceptions (feenableexcept) still gets
// the engine's errors, not SIGFPE, and finds its own modes as it set them
// after every evaluation, errors included.
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <thread>

namespace kv {

namespace {

constexpr int Unmasked = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

TEST(FloatingPointMode, UnmaskedExceptionsGiveTheEngineErrors)
{
    const struct {
        const char* line;
        long double x;
        const char* error;
    } cases[] = {
        {"a: Ln(x)", 0, "Floating point division by zero"},
        {"a: 1/x", 0, "Invalid floating point operation"}, // the real part's 0/0 comes first
        {"a: x*x", 1e3000L, "Floating point overflow"},
        {"a: Sin(x)*Cos(x)+x^2", 0.5L, "no error"},
        {"a: x+1", std::numeric_limits<long double>::infinity(), "no error"},
    };
    // The modes are the thread's: a thread of its own leaves the others alone.
    std::thread([&] {
        std::feclearexcept(FE_ALL_EXCEPT); // flags inherited from this thread's creator would trap at once
        feenableexcept(Unmasked);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            TModel m{c.line};
            m.X = c.x;
            EXPECT_EQ(ErrorOf(m.Last()), c.error);
            EXPECT_EQ(fegetexcept(), Unmasked);
            EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
        }
        fedisableexcept(FE_ALL_EXCEPT);
    }).join();
}

} // namespace

} // namespace kv
