// One evaluator per thread: each thread builds its own model and evaluates it
// over its own stretch of the counter, in parallel with the others. An
// evaluator, with its equations, is used by one thread at a time.
#include "kvMath/core/NumberText.h"
#include "kvMath/kvMath.h"

#include <array>
#include <iostream>
#include <thread>
#include <vector>

namespace {

constexpr int Threads = 4;
constexpr int StepsPerThread = 250;
constexpr long double Step = 0.004L;

// The sum of Y over one thread's part of the counter's range.
long double SumOverPart(int part)
{
    kv::TkvMathEvaluator evaluator; // this thread's own
    long double c = 0;
    evaluator.Variables().Add("C", &c, nullptr);
    kv::TEquation* y = evaluator.Equations().Add("Y: 3*C^2");
    if (!y->Build())
        return 0;
    long double sum = 0;
    for (int i = 0; i < StepsPerThread; ++i) {
        c = (part * StepsPerThread + i + 0.5L) * Step; // the middle of each step
        sum += y->EvaluateReal() * Step;
    }
    return sum;
}

} // namespace

int main()
{
    std::array<long double, Threads> sums{};
    std::vector<std::thread> threads;
    for (int part = 0; part < Threads; ++part)
        threads.emplace_back([part, &sums] { sums[part] = SumOverPart(part); });
    for (std::thread& thread : threads)
        thread.join();

    long double integral = 0;
    for (int part = 0; part < Threads; ++part) {
        std::cout << "part " << part << ": " << kv::FormatGeneral(sums[part], 5) << '\n';
        integral += sums[part];
    }
    std::cout << "integral of 3*C^2 from 0 to 4: " << kv::FormatGeneral(integral, 5) << '\n';
    return 0;
}
