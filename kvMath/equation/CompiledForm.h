#pragma once

#include "kvMath/core/Export.h"
#include "kvMath/equation/Instruction.h"
#include "kvMath/equation/Status.h"
#include "kvMath/registry/Registries.h"

#include <cstdint>
#include <string>
#include <vector>

// Internal: installed because TEquation holds one, and left out of the API
// reference; not for hosts.
// \cond internal
namespace kv KV_API {

// What the compiler makes of an equation's text: the head's parameters, the
// instruction list in postfix order, one class digit per character, and the
// status and position of the first error. The compiler writes it in place, so
// that the host's label hook sees the equation as its build stands.
struct TCompiledForm {
    // Parameters that count their changes in changes (the code revision of
    // the evaluator whose list holds the equation), where it is given.
    explicit TCompiledForm(uint64_t* changes) : Parameters(nullptr, changes) {}

    // Appends a node to the list, linked from the one before.
    void Emit(uint8_t kind, int32_t index, long double value)
    {
        const bool moves = Code.size() == Code.capacity();
        Code.push_back(TInstruction{value, nullptr, index, kind});
        if (moves)
            Link();
        else if (Code.size() > 1)
            Code[Code.size() - 2].Next = &Code.back();
    }
    // Gives the list memory of its own size once it is complete.
    void Fit()
    {
        if (Code.capacity() == Code.size())
            return;
        Code.shrink_to_fit();
        Link();
    }

    TConstants Parameters;          // the head's, in order
    // The nodes in one block (a deque takes 600 bytes for the shortest list);
    // their Next links are set again whenever the block moves.
    std::vector<TInstruction> Code;
    std::string CharClasses;       // a TCharClass digit per character read
    int32_t Status = scOk;         // a TStatusCode
    int32_t Position = 0;          // 1-based, of the first error

private:
    void Link()
    {
        for (std::size_t i = 0; i < Code.size(); ++i)
            Code[i].Next = i + 1 < Code.size() ? &Code[i + 1] : nullptr;
    }
};

} // namespace kv
// \endcond
