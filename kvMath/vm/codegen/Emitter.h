#pragma once

// The seam between the code generator and the assembler that encodes for it:
// the project's own x86-64 assembler (vm/x86), whose operands the generator
// names through these declarations, and the pages the finished code runs from
// (vm/x86/CodeMemory.h).
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/x86/Assembler.h"

namespace kv {

using x86::Address;
using x86::Dword;
using x86::Qword;
using x86::St;
using x86::TCondition;
using x86::TGp;
using x86::TLabel;
using x86::TMem;
using x86::TSt;
using x86::Tword;
using x86::Word;

// Appends one routine's instructions, then places it in executable pages.
class TEmitter : public x86::TAssembler {
public:
    // The thread's, cleared: a relink after a change of the model generates
    // code again, and the buffers keep their capacity.
    static TEmitter& OfThisThread()
    {
        static thread_local TEmitter emitter;
        emitter.Clear();
        return emitter;
    }

    // An address outside the code, whole in the instruction: the code needs
    // no relocation, wherever the library and the code are.
    void MovAddress(TGp to, const void* address) { Mov(to, reinterpret_cast<int64_t>(address)); }

    // The code in executable pages (its entry), or null where it did not
    // assemble or there is no room.
    template <class TEntry>
    TEntry Finish()
    {
        return reinterpret_cast<TEntry>(Placed());
    }

private:
    void* Placed();
};

} // namespace kv
