#pragma once

#include <utility>

namespace kv {

struct TProgram;

// A real program compiled to x87 machine code: the same operations in the same
// order as the real interpreter, so the same bits and the same sticky flags. It
// tests the host's values it reads as InputsReal does, and returns the
// program's value, or NaN where those are not real or the interpreter gives
// NotReal. Its
// pages are mapped twice, writable for the generator and executable for the
// machine, never both at once through one address. Freed with the program.
using TRealCode = long double (*)();

class TGeneratedCode {
public:
    TGeneratedCode() = default;
    explicit TGeneratedCode(TRealCode entry) : FEntry(entry) {}
    ~TGeneratedCode() { Release(); }
    TGeneratedCode(TGeneratedCode&& other) noexcept : FEntry(std::exchange(other.FEntry, nullptr)) {}
    TGeneratedCode& operator=(TGeneratedCode&& other) noexcept
    {
        if (this != &other) {
            Release();
            FEntry = std::exchange(other.FEntry, nullptr);
        }
        return *this;
    }
    TGeneratedCode(const TGeneratedCode&) = delete;
    TGeneratedCode& operator=(const TGeneratedCode&) = delete;

    explicit operator bool() const { return FEntry != nullptr; }
    long double operator()() const { return FEntry(); }

private:
    void Release();

    TRealCode FEntry = nullptr;
};

// The machine code of a program's real program, following the signs of
// imaginary zeros or not (as ExecuteReal<signs>). The equations it calls are
// computed in place (InlinedCalls.h); where one is not linked at the present
// revision yet, there is no code and the program's CodePending is set.
// None where the program has no real program, takes a step the generator
// leaves to the interpreter (a call of an equation with arguments, a question
// to the cancellation hook), or needs more registers than there are. None on
// a build without the generator, or with KV_JIT=0 in the environment.
TGeneratedCode GenerateRealCode(TProgram& program, bool signs);

// Whether this build and this process generate code at all.
bool CanGenerateCode();

} // namespace kv
