// Real programs compiled to x87 code with AsmJit. The values of the program's
// stack live in the x87 registers (the top of the stack in st0), so the
// arithmetic is the interpreter's own instructions without its dispatch and
// its memory stack; built-ins and other routines are called as the
// interpreter calls them. The control word is the caller's, as for the
// interpreter, so the rounding and precision are the same.
#include "kvMath/vm/GeneratedCode.h"

#include "kvMath/builtins/RealForms.h"
#include "kvMath/evaluator/BuiltinTable.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/vm/Calls.h"
#include "kvMath/vm/InlinedCalls.h"
#include "kvMath/vm/Program.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv {

namespace {

using namespace asmjit;

// One allocator for the process (it locks itself), its pages mapped twice
// (read+execute for the machine, read+write for the generator). Never
// destroyed: programs of evaluators that outlive static destruction still
// release into it.
JitAllocator& Allocator()
{
    static JitAllocator* allocator = [] {
        JitAllocator::CreateParams params{};
        params.options = JitAllocatorOptions::kUseDualMapping;
        return new JitAllocator(&params);
    }();
    return *allocator;
}

} // namespace

bool CanGenerateCode()
{
    static const bool allowed = [] {
        const char* setting = std::getenv("KV_JIT");
        return !(setting && std::strcmp(setting, "0") == 0);
    }();
    return allowed;
}

namespace {

constexpr int Registers = 8;      // the x87 register stack
constexpr int TruthRegisterCount = 4;
constexpr int MaxEntries = Registers + TruthRegisterCount;
constexpr int32_t ArgumentBytes = 32; // a routine's two long double arguments
constexpr int32_t SlotBytes = 16;
// Values held across a call wait in slots above the arguments; a dword of
// scratch above them, then the signs of the values' imaginary zeros, a dword
// each, where the program follows them; then those of the equations computed
// in place whose signs are known only as they run, a dword each. The frame
// keeps rsp 16-aligned at calls (8 off at entry).
constexpr int32_t ScratchOffset = ArgumentBytes + MaxEntries * SlotBytes;
constexpr int32_t SignsOffset = ScratchOffset + 4;
constexpr int32_t CalleeSignsOffset = SignsOffset + MaxEntries * 4 + 4;
static_assert((CalleeSignsOffset + 8) % 16 == 0);

int32_t FrameBytes(std::size_t callees)
{
    return CalleeSignsOffset + static_cast<int32_t>((callees * 4 + 15) / 16 * 16);
}

x86::Mem Argument(int i) { return x86::tword_ptr(x86::rsp, i * SlotBytes); }
x86::Mem Slot(int i) { return x86::tword_ptr(x86::rsp, ArgumentBytes + i * SlotBytes); }
x86::Mem Scratch() { return x86::dword_ptr(x86::rsp, ScratchOffset); }
x86::Mem SignAt(std::size_t i) { return x86::dword_ptr(x86::rsp, SignsOffset + static_cast<int32_t>(i) * 4); }
x86::Mem CalleeSign(std::size_t i)
{
    return x86::dword_ptr(x86::rsp, CalleeSignsOffset + static_cast<int32_t>(i) * 4);
}

// A value of the program's stack as the code is generated: in an x87
// register, or a truth value (of a comparison or logic) held as 0 or 1 in a
// general register until it is needed as a number; logic and If mostly take
// it as it is, where the interpreter loads and tests 0.0 or 1.0.
//
// Where the program follows the signs of imaginary zeros, each entry's is
// known as the code is generated (0 or 1, as for a literal or a comparison),
// or computed as it runs and kept in the frame (Dynamic).
//
// A value an inlined equation's parameter was bound to stays where it was, in
// its register, as a hidden entry (Parameter) that the program's own steps do
// not see: the callee's body reads it from there, and only the last binding of
// each parameter is stored (a binding costs a register instead of an 80-bit
// store and a load for each use). Hidden entries go once the steps after the
// body reach the values under them, or when the registers are wanted. The
// value of an equation computed in place is kept the same way (Callee) until
// its last call has read it.
struct TEntry {
    bool Truth = false;
    x86::Gp Reg;
    int Sign = 0;
    const long double* Parameter = nullptr; // hidden: where its value belongs (a parameter's real part)
    bool Stored = false;                     // hidden: its value is there too
    bool Callee = false;                     // hidden: the value of an equation computed in place
    bool Reused = false;                     // hidden, Callee: a later call reads it

    bool Hidden() const { return Parameter != nullptr; }
};

constexpr int Dynamic = -1;

// The stack of entries, in the generator's frame: a relink after a change of
// the model generates code again, and allocates no more than the linker.
class TEntries {
public:
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    TEntry& operator[](std::size_t i) { return FItems[i]; }
    const TEntry& operator[](std::size_t i) const { return FItems[i]; }
    TEntry& back() { return FItems[FSize - 1]; }
    const TEntry& back() const { return FItems[FSize - 1]; }
    void push_back(const TEntry& e) { FItems[FSize++] = e; }
    void pop_back() { --FSize; }
    void erase(std::size_t i)
    {
        for (std::size_t k = i + 1; k < FSize; ++k)
            FItems[k - 1] = FItems[k];
        --FSize;
    }
    void resize(std::size_t n)
    {
        for (std::size_t i = FSize; i < n; ++i)
            FItems[i] = TEntry{};
        FSize = n;
    }
    TEntry* begin() { return FItems; }
    TEntry* end() { return FItems + FSize; }
    const TEntry* begin() const { return FItems; }
    const TEntry* end() const { return FItems + FSize; }

private:
    TEntry FItems[MaxEntries];
    std::size_t FSize = 0;
};

// Registers for truth values: no step's scratch, not saved across a call.
const x86::Gp TruthRegisters[TruthRegisterCount] = {x86::r10d, x86::r11d, x86::esi, x86::edi};

class TCodeGenerator {
public:
    TCodeGenerator(CodeHolder& code, bool signs) : FAsm(&code), FSigns(signs) {}

    // False where the program takes a step left to the interpreter. callees:
    // the equations it computes in place; inputs: what it and they read.
    bool Program(const TProgram& program, const std::vector<TInlinedCallee>& callees,
                 const std::vector<const long double*>& realInputs,
                 const std::vector<const long double*>& imaginaryInputs)
    {
        const std::vector<TStep>& steps = program.RealSteps;
        Callees.clear();
        for (const TInlinedCallee& c : callees)
            Callees.push_back({c.Program, c.Uses, false, false});
        FindLastBindings(steps);
        FFrame = FrameBytes(callees.size());
        FAsm.sub(x86::rsp, FFrame);
        Inputs(realInputs, imaginaryInputs);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const TStep& s = steps[i];
            if (s.Op == TOpcode::Bind ? !Bind(s, LastBinding[i]) : !Step(s))
                return false;
        }
        if (steps.empty() && !PushNumber([this] { FAsm.fldz(); }))
            return false;
        DropHidden();
        if (FStack.size() != 1 || !AsNumbers(1))
            return false;
        if (FSigns)
            StoreZero(&program.RealImaginary, 0);
        FAsm.add(x86::rsp, FFrame);
        FAsm.ret();
        Exits();
        Constants();
        return true;
    }

private:
    // Which Bind steps bind their parameter for the last time in the program:
    // the value the parameter is left with.
    void FindLastBindings(const std::vector<TStep>& steps)
    {
        LastBinding.assign(steps.size(), false);
        Seen.clear();
        for (std::size_t i = steps.size(); i > 0; --i) {
            const TStep& s = steps[i - 1];
            if (s.Op != TOpcode::Bind || std::find(Seen.begin(), Seen.end(), s.Target) != Seen.end())
                continue;
            Seen.push_back(s.Target);
            LastBinding[i - 1] = true;
        }
    }

    // InputsReal (Calls.h) on the addresses the program reads: finite real
    // parts in encodings the unit produces, imaginary parts +0; NaN where not.
    void Inputs(const std::vector<const long double*>& realInputs,
                const std::vector<const long double*>& imaginaryInputs)
    {
        if (realInputs.empty() && imaginaryInputs.empty())
            return;
        FAsm.xor_(x86::r9d, x86::r9d);
        for (const long double* re : realInputs) {
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(re));
            FAsm.mov(x86::ecx, x86::dword_ptr(x86::rax, 6)); // the mantissa's top 16 bits, the sign and exponent
            FAsm.mov(x86::edx, x86::ecx);
            FAsm.shr(x86::edx, 16);
            FAsm.and_(x86::edx, 0x7FFF);
            FAsm.lea(x86::r8d, x86::ptr(x86::rdx, 1));
            FAsm.add(x86::edx, 0x7FFF);
            FAsm.xor_(x86::edx, x86::ecx);
            FAsm.or_(x86::r8d, x86::edx);
            FAsm.or_(x86::r9d, x86::r8d);
        }
        FAsm.and_(x86::r9d, 0x8000);
        for (const long double* im : imaginaryInputs) {
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(im));
            FAsm.movzx(x86::ecx, x86::word_ptr(x86::rax, 8));
            FAsm.or_(x86::rcx, x86::qword_ptr(x86::rax));
            FAsm.or_(x86::r9, x86::rcx);
        }
        FAsm.test(x86::r9, x86::r9);
        FAsm.jnz(Exit());
    }

    bool Step(const TStep& s)
    {
        switch (s.Op) {
        case TOpcode::Push:
            return Load(s.A, s.ASource);
#define KV_BINARY_FORMS_CASES(unused, name, complex, real, realOnly) \
    case TOpcode::name:                                              \
        return Operands(s, 0, 2) && Binary(TOpcode::name, s);        \
    case TOpcode::name##Operand:                                     \
        return Operands(s, 1, 2) && Binary(TOpcode::name, s);        \
    case TOpcode::Push##name:                                        \
        return Operands(s, 2, 2) && Binary(TOpcode::name, s);
            KV_BINARY_OPERATIONS(KV_BINARY_FORMS_CASES, )
#undef KV_BINARY_FORMS_CASES
        case TOpcode::PowerIntOperand:
            return Operands(s, 0, 1) && AsNumbers(1) && PowerInt(s.Count);
        case TOpcode::PushPowerInt:
            return Operands(s, 1, 1) && PowerInt(s.Count);
        case TOpcode::Negate:
            return Operands(s, 0, 1) && Negate();
        case TOpcode::If:
            return Operands(s, 0, 3) && If();
        case TOpcode::Call1:
            return Operands(s, 0, 1) && Call1(s);
        case TOpcode::CallOperand1:
            return Operands(s, 1, 1) && Call1(s);
        case TOpcode::CallEquation:
            return CallEquation(s);
        case TOpcode::Skip:
            return true;
        default: // the cancellation hook may raise: the interpreter's
            return false;
        }
    }

    // Loads the operands fused into a step (the last of an inlined body's
    // values among them), then brings the values its operation works on
    // together on top, past the hidden entries.
    bool Operands(const TStep& s, int fused, std::size_t operation)
    {
        return (fused < 1 || Load(s.A, s.ASource)) && (fused < 2 || Load(s.B, s.BSource)) && Expose(operation);
    }

    // The x87 register of the entry at index i of the stack: st(number of
    // numbers above it).
    uint32_t Register(std::size_t i) const
    {
        uint32_t above = 0;
        for (std::size_t k = i + 1; k < FStack.size(); ++k)
            above += !FStack[k].Truth;
        return above;
    }

    template <class TLoad>
    bool PushNumber(TLoad load)
    {
        if (!RoomForEntry())
            return false;
        load();
        FStack.push_back(TEntry{});
        ++FNumbers;
        return true;
    }

    // Reads an operand where it lives; the sign of its imaginary zero is the
    // literal's, +0 for an input or a parameter (tested as the program
    // starts, and as it is bound), and read for one bound by the program.
    bool Load(const TOperand& a, TSource source)
    {
        if (source == TSource::Bound) {
            if (!RoomForEntry()) // first: the entries' places move as hidden ones go
                return false;
            if (const TEntry* hidden = HiddenEntry(a.Re)) {
                const uint32_t k = Register(static_cast<std::size_t>(hidden - FStack.begin()));
                return PushNumber([&] { FAsm.fld(x86::st(k)); });
            }
        }
        const bool loaded = a.Re == &MissingPart ? PushNumber([this] { FAsm.fldz(); }) : PushNumber([&] {
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(a.Re));
            FAsm.fld(x86::tword_ptr(x86::rax));
        });
        if (!loaded || !FSigns)
            return loaded;
        if (source == TSource::Literal)
            FStack.back().Sign = SignExponentOf(*a.Im) >> 15;
        else if (source == TSource::Input || source == TSource::Parameter)
            FStack.back().Sign = 0;
        else
            ReadSign(a.Im);
        return true;
    }

    static uint16_t SignExponentOf(const long double& v)
    {
        uint16_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(&v) + 8, sizeof word);
        return word;
    }

    // The top entry's sign, from a value's sign bit in memory.
    void ReadSign(const long double* v)
    {
        FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(v));
        FAsm.movzx(x86::eax, x86::word_ptr(x86::rax, 8));
        FAsm.shr(x86::eax, 15);
        SetSign(FStack.size() - 1, x86::eax);
    }

    // The entry at index i takes the sign in a register (0 or 1).
    void SetSign(std::size_t i, const x86::Gp& reg)
    {
        FAsm.mov(SignAt(i), reg);
        FStack[i].Sign = Dynamic;
    }

    // The sign of the entry at index i into a register.
    void GetSign(std::size_t i, const x86::Gp& reg)
    {
        if (FStack[i].Sign == Dynamic)
            FAsm.mov(reg, SignAt(i));
        else
            FAsm.mov(reg, FStack[i].Sign);
    }

    // The sign bit of the number in st(k) into a register (fxam, which
    // raises no flag, on a value brought to st0 and put back; read before
    // the exchange back, which clears C1).
    void ValueSign(uint32_t k, const x86::Gp& reg)
    {
        if (k > 0)
            FAsm.fxch(x86::st(k));
        FAsm.fxam();
        FAsm.fnstsw(x86::ax);
        if (k > 0)
            FAsm.fxch(x86::st(k));
        FAsm.shr(x86::eax, 9); // C1
        FAsm.and_(x86::eax, 1);
        if (reg != x86::eax)
            FAsm.mov(reg, x86::eax);
    }

    // A complex zero's imaginary part at an address: +0 or -0 by a known sign,
    // or by the sign of the entry at index i.
    void StoreZero(const long double* target, std::size_t i)
    {
        FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(target));
        FAsm.mov(x86::qword_ptr(x86::rax), 0);
        if (FStack[i].Sign != Dynamic) {
            FAsm.mov(x86::word_ptr(x86::rax, 8), FStack[i].Sign ? 0x8000 : 0);
            return;
        }
        FAsm.mov(x86::ecx, SignAt(i));
        FAsm.shl(x86::ecx, 15);
        FAsm.mov(x86::word_ptr(x86::rax, 8), x86::cx);
    }

    // The sign of a binary operation's imaginary zero from its operands',
    // before it runs (ImagSign in the interpreter): a sum's is -0 only where
    // both are; a product's and a quotient's depend on the values' signs.
    void BinarySign(TOpcode op)
    {
        const std::size_t a = FStack.size() - 2, b = FStack.size() - 1;
        const int aSign = FStack[a].Sign, bSign = FStack[b].Sign;
        if (op == TOpcode::Add && aSign != Dynamic && bSign != Dynamic) {
            FStack[a].Sign = aSign & bSign;
            return;
        }
        if (op == TOpcode::Subtract && aSign != Dynamic && bSign != Dynamic) {
            FStack[a].Sign = aSign & (bSign ^ 1);
            return;
        }
        switch (op) {
        case TOpcode::Add:
            GetSign(a, x86::ecx);
            GetSign(b, x86::edx);
            FAsm.and_(x86::ecx, x86::edx);
            break;
        case TOpcode::Subtract:
            GetSign(a, x86::ecx);
            GetSign(b, x86::edx);
            FAsm.xor_(x86::edx, 1);
            FAsm.and_(x86::ecx, x86::edx);
            break;
        case TOpcode::Multiply: // (aI ^ sign b) & (sign a ^ bI)
        case TOpcode::Divide:   // (sign b ^ aI) & (sign a ^ bI ^ 1)
            ValueSign(0, x86::ecx);
            ValueSign(1, x86::edx);
            GetSign(a, x86::r8d);
            GetSign(b, x86::r9d);
            FAsm.xor_(x86::ecx, x86::r8d);
            FAsm.xor_(x86::edx, x86::r9d);
            if (op == TOpcode::Divide)
                FAsm.xor_(x86::edx, 1);
            FAsm.and_(x86::ecx, x86::edx);
            break;
        default:
            FStack[a].Sign = 0;
            return;
        }
        SetSign(a, x86::ecx);
    }

    bool Negate()
    {
        if (!AsNumbers(1))
            return false;
        FAsm.fchs();
        TEntry& top = FStack.back();
        if (!FSigns)
            return true;
        if (top.Sign == Dynamic)
            FAsm.xor_(SignAt(FStack.size() - 1), 1);
        else
            top.Sign ^= 1;
        return true;
    }

    // Room for that many more values in the x87 registers, hidden entries
    // given up for it where needed.
    bool Room(int values)
    {
        while (FNumbers + values > Registers && Evict()) {
        }
        return FNumbers + values <= Registers;
    }

    // Room for one more entry, a number.
    bool RoomForEntry()
    {
        while ((FStack.size() >= MaxEntries || FNumbers >= Registers) && Evict()) {
        }
        return FStack.size() < MaxEntries && FNumbers < Registers;
    }

    TEntry* HiddenEntry(const long double* parameter)
    {
        for (TEntry& e : FStack) {
            if (e.Parameter == parameter)
                return &e;
        }
        return nullptr;
    }

    std::size_t Hidden() const
    {
        std::size_t n = 0;
        for (const TEntry& e : FStack)
            n += e.Hidden();
        return n;
    }

    // The index of the highest entry the program's steps see (there is one).
    std::size_t TopVisible() const
    {
        std::size_t i = FStack.size();
        while (i > 0 && FStack[i - 1].Hidden())
            --i;
        return i - 1;
    }

    // The top n entries the program's steps see, with no hidden one among
    // them: those above the lowest of them go.
    bool Expose(std::size_t n)
    {
        std::size_t visible = 0, lowest = FStack.size();
        while (visible < n && lowest > 0)
            visible += !FStack[--lowest].Hidden();
        if (visible < n)
            return false;
        for (std::size_t i = FStack.size(); i > lowest; --i) {
            const TEntry& e = FStack[i - 1];
            if (e.Hidden())
                Remove(i - 1, e.Reused && !e.Stored);
        }
        return true;
    }

    // At the end of the program: every parameter's last value is stored.
    void DropHidden()
    {
        for (std::size_t i = FStack.size(); i > 0; --i) {
            if (FStack[i - 1].Hidden())
                Remove(i - 1, false);
        }
    }

    // Gives up a hidden entry: the highest whose value nothing reads again
    // (the fewest exchanges), or else the lowest, its value stored first.
    // False where there is none.
    bool Evict()
    {
        for (std::size_t i = FStack.size(); i > 0; --i) {
            const TEntry& e = FStack[i - 1];
            if (e.Hidden() && e.Callee && !e.Reused) {
                Remove(i - 1, false);
                return true;
            }
        }
        for (std::size_t i = 0; i < FStack.size(); ++i) {
            const TEntry& e = FStack[i];
            if (e.Hidden()) {
                Remove(i, !e.Stored && (!e.Callee || e.Reused));
                return true;
            }
        }
        return false;
    }

    // Takes the number at index i out of the x87 registers, the others in
    // their order: it comes to the top and is popped (into its parameter's
    // memory where store), and the values that were above it are turned back.
    void Remove(std::size_t i, bool store)
    {
        const uint32_t above = Register(i);
        if (store) {
            if (above > 0)
                FAsm.fxch(x86::st(above));
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(FStack[i].Parameter));
            FAsm.fstp(x86::tword_ptr(x86::rax));
        } else {
            FAsm.fstp(x86::st(above));
        }
        for (uint32_t k = 1; k < above; ++k)
            FAsm.fxch(x86::st(k));
        if (store && FStack[i].Callee)
            CalleeState(FStack[i].Parameter)->InMemory = true;
        for (std::size_t k = i + 1; k < FStack.size(); ++k) { // the signs in the frame move down with their values
            if (FStack[k].Sign == Dynamic) {
                FAsm.mov(x86::eax, SignAt(k));
                FAsm.mov(SignAt(k - 1), x86::eax);
            }
        }
        FStack.erase(i);
        --FNumbers;
    }

    // Drops the top n entries, numbers popped off the x87 registers.
    void Drop(std::size_t n)
    {
        for (; n > 0; --n) {
            const TEntry top = FStack.back();
            FStack.pop_back();
            if (top.Truth) {
                Free(top.Reg);
            } else {
                FAsm.fstp(x86::st0);
                --FNumbers;
            }
        }
    }

    bool Allocate(x86::Gp& reg)
    {
        for (std::size_t i = 0; i < std::size(TruthRegisters); ++i) {
            if (FTaken & (1u << i))
                continue;
            FTaken |= 1u << i;
            reg = TruthRegisters[i];
            return true;
        }
        return false;
    }

    void Free(const x86::Gp& reg)
    {
        for (std::size_t i = 0; i < std::size(TruthRegisters); ++i) {
            if (TruthRegisters[i] == reg)
                FTaken &= ~(1u << i);
        }
    }

    // Pushes the truth value in al.
    bool PushTruth()
    {
        x86::Gp reg;
        if (!Allocate(reg))
            return false;
        FAsm.movzx(reg, x86::al);
        FStack.push_back(TEntry{true, reg, 0});
        return true;
    }

    // The top n entries as numbers, in their order: a truth value becomes 1
    // or +0 (as TruthValue gives it) on top, and moves under the numbers
    // above it by exchanges.
    bool AsNumbers(std::size_t n) { return FStack.size() >= n && AsNumbersFrom(FStack.size() - n); }

    // The entries from index from up, counted from the top: a hidden entry
    // below them may go to make room.
    bool AsNumbersFrom(std::size_t from)
    {
        for (std::size_t fromTop = FStack.size() - from; fromTop > 0; --fromTop) {
            if (!FStack[FStack.size() - fromTop].Truth)
                continue;
            if (!Room(1))
                return false;
            const std::size_t i = FStack.size() - fromTop;
            TEntry& e = FStack[i];
            const uint32_t above = Register(i);
            FAsm.mov(Scratch(), e.Reg);
            FAsm.fild(Scratch());
            for (uint32_t k = above; k > 0; --k)
                FAsm.fxch(x86::st(k));
            Free(e.Reg);
            e.Truth = false;
            ++FNumbers;
        }
        return true;
    }

    bool Binary(TOpcode op, const TStep& s)
    {
        if (op == TOpcode::And || op == TOpcode::Or || op == TOpcode::Xor)
            return Logic(op);
        if (!AsNumbers(2))
            return false;
        if (FSigns && op != TOpcode::Operator)
            BinarySign(op);
        switch (op) { // a in st1, b in st0
        case TOpcode::Add:
            FAsm.faddp(x86::st1);
            break;
        case TOpcode::Subtract:
            FAsm.fsubp(x86::st1);
            break;
        case TOpcode::Multiply:
            FAsm.fmulp(x86::st1);
            break;
        case TOpcode::Divide:
            return Quotient(s);
        case TOpcode::Operator:
            return Call(reinterpret_cast<const void*>(s.RealOperator), 2);
        default:
            return Comparison(op);
        }
        FStack.pop_back();
        --FNumbers;
        return op == TOpcode::Multiply ? Guard(s) : true;
    }

    // (0 + a·b) / (b·b), as RealQuotient.
    bool Quotient(const TStep& s)
    {
        if (!Room(2))
            return false;
        FAsm.fld(x86::st1);            // a b a
        FAsm.fmul(x86::st0, x86::st1); // ab b a
        FAsm.fldz();
        FAsm.faddp(x86::st1);          // 0+ab b a
        FAsm.fxch(x86::st1);           // b 0+ab a
        FAsm.fmul(x86::st0, x86::st0); // bb 0+ab a
        FAsm.fdivp(x86::st1);          // q a
        FAsm.fstp(x86::st1);           // q
        FStack.pop_back();
        --FNumbers;
        return Guard(s);
    }

    // A guarded product or quotient that is zero leaves the real numbers.
    bool Guard(const TStep& s)
    {
        if (!s.Guarded)
            return true;
        if (!Room(1))
            return false;
        Label real = FAsm.newLabel();
        FAsm.fldz();
        FAsm.fucomip(x86::st1);
        FAsm.jp(real);
        FAsm.je(Exit());
        FAsm.bind(real);
        return true;
    }

    // The ordered comparisons signal on NaN (fcomi), equality does not
    // (fucomi), as the interpreter's compiled comparisons.
    bool Comparison(TOpcode op)
    {
        switch (op) {
        case TOpcode::Greater: // a > b: a above b
            FAsm.fxch(x86::st1);
            FAsm.fcomi(x86::st1);
            FAsm.seta(x86::al);
            break;
        case TOpcode::Less: // b above a
            FAsm.fcomi(x86::st1);
            FAsm.seta(x86::al);
            break;
        case TOpcode::GreaterEqual:
            FAsm.fxch(x86::st1);
            FAsm.fcomi(x86::st1);
            FAsm.setae(x86::al);
            break;
        case TOpcode::LessEqual:
            FAsm.fcomi(x86::st1);
            FAsm.setae(x86::al);
            break;
        case TOpcode::Equal:
            FAsm.fucomi(x86::st1);
            FAsm.sete(x86::al);
            FAsm.setnp(x86::cl);
            FAsm.and_(x86::al, x86::cl);
            break;
        default: // NotEqual
            FAsm.fucomi(x86::st1);
            FAsm.setne(x86::al);
            FAsm.setp(x86::cl);
            FAsm.or_(x86::al, x86::cl);
            break;
        }
        Drop(2);
        return PushTruth();
    }

    // Whether the entry at index i is not zero (NaN included), into the byte
    // register r: a truth value as it is, a number tested against zero.
    void NotZero(std::size_t i, const x86::Gp& r)
    {
        const TEntry& e = FStack[i];
        if (e.Truth) {
            FAsm.test(e.Reg, e.Reg);
            FAsm.setne(r);
            return;
        }
        FAsm.fldz();
        FAsm.fucomip(x86::st(Register(i) + 1));
        FAsm.setne(r);
        FAsm.setp(x86::dl);
        FAsm.or_(r, x86::dl);
    }

    bool Logic(TOpcode op)
    {
        if (FStack.size() < 2 || !Room(1))
            return false;
        NotZero(FStack.size() - 2, x86::al); // a
        NotZero(FStack.size() - 1, x86::cl); // b
        if (op == TOpcode::And)
            FAsm.and_(x86::al, x86::cl);
        else if (op == TOpcode::Or)
            FAsm.or_(x86::al, x86::cl);
        else
            FAsm.xor_(x86::al, x86::cl);
        Drop(2);
        return PushTruth();
    }

    // IntegralPower's chain of products, unrolled for the exponent: p in st0,
    // r under it once a bit of the exponent has set it (1·p is p, bit for bit).
    bool PowerInt(int32_t n)
    {
        if (!Room(1))
            return false;
        FStack.back().Sign = 0;
        if (n == 0) {
            FAsm.fstp(x86::st0);
            FAsm.fld1();
            return true;
        }
        uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        bool started = false;
        for (;;) {
            const bool bit = m & 1u;
            m >>= 1;
            if (bit && started)
                FAsm.fmul(x86::st1, x86::st0);
            if (bit && !started)
                FAsm.fld(x86::st0);
            started = started || bit;
            if (m == 0)
                break;
            FAsm.fmul(x86::st0, x86::st0);
        }
        FAsm.fstp(x86::st0); // r
        if (n < 0) {
            FAsm.fld1();
            FAsm.fdivrp(x86::st1); // 1 / r
        }
        return true;
    }

    // condition != 0 ? whenTrue : acc, whenTrue in st1 and acc in st0; a
    // condition that is a number in st2.
    bool If()
    {
        if (FStack.size() < 3 || !AsNumbers(2))
            return false;
        if (!FStack[FStack.size() - 3].Truth && !Room(1)) // for the zero it is tested against
            return false;
        const std::size_t at = FStack.size() - 3;
        const TEntry condition = FStack[at];
        const int whenTrue = FStack[at + 1].Sign, otherwise = FStack[at + 2].Sign;
        const bool choose = FSigns && !(whenTrue == otherwise && whenTrue != Dynamic);
        if (choose) {
            GetSign(at + 2, x86::r8d);
            GetSign(at + 1, x86::r9d);
        }
        if (condition.Truth) {
            FAsm.test(condition.Reg, condition.Reg);
            FAsm.fcmovne(x86::st1);
            if (choose)
                FAsm.cmovne(x86::r8d, x86::r9d);
            Free(condition.Reg);
        } else {
            FAsm.fldz();
            FAsm.fucomip(x86::st3);
            FAsm.fcmovne(x86::st1);
            FAsm.fcmovu(x86::st1);
            if (choose) {
                FAsm.cmovne(x86::r8d, x86::r9d);
                FAsm.cmovp(x86::r8d, x86::r9d);
            }
            FAsm.fstp(x86::st1);
            --FNumbers;
        }
        FAsm.fstp(x86::st1);
        --FNumbers;
        FStack.resize(at);
        FStack.push_back(TEntry{false, {}, whenTrue});
        if (choose)
            SetSign(at, x86::r8d);
        return true;
    }

    // Calls a routine on the top arguments: they go to the stack of the
    // machine, the values under them to their slots (numbers from the x87
    // registers, then truth values as numbers), back after the call. A NaN
    // result leaves the real numbers.
    // A built-in on the top value: where signs are followed and its imaginary
    // zero takes its sign from the value, its signed real form, or where it
    // has none its complex routine (SignedByComplexRoutine), which read and
    // write the sign in the frame.
    bool Call1(const TStep& s)
    {
        if (!FSigns || !s.SignFromValue) {
            if (!Call(reinterpret_cast<const void*>(s.RealFunction), 1))
                return false;
            FStack.back().Sign = 0;
            return true;
        }
        if (FStack.empty())
            return false;
        const std::size_t at = FStack.size() - 1;
        if (FStack[at].Sign != Dynamic) {
            FAsm.mov(x86::ecx, FStack[at].Sign);
            SetSign(at, x86::ecx);
        }
        const TSignedRealFunction form = SignedRealForm(s.Builtin);
        const bool called = form ? Call(reinterpret_cast<const void*>(form), 1, true)
                                 : Call(reinterpret_cast<const void*>(SignedByComplexRoutine), 1, true, s.Builtin);
        if (!called)
            return false;
        FStack.back().Sign = Dynamic; // where the form left it
        return true;
    }

    // signedForm: the routine takes the address of the top argument's sign
    // too, and the built-in's place where it is not negative.
    //
    // Afterwards every value under the result is a number in the x87
    // registers, truth values too: hidden entries give way where they and the
    // result would not fit, and a program that still would not stays with the
    // interpreter.
    bool Call(const void* routine, std::size_t arguments, bool signedForm = false, int32_t builtin = -1)
    {
        const auto fits = [&] { return FStack.size() - arguments + 1 <= Registers; };
        while (!fits() && Evict()) {
        }
        if (!fits())
            return false;
        const std::size_t signAt = FStack.size() - 1;
        if (!AsNumbers(arguments))
            return false;
        for (std::size_t i = arguments; i > 0; --i)
            FAsm.fstp(Argument(static_cast<int>(i - 1)));
        FStack.resize(FStack.size() - arguments);
        const std::size_t kept = FStack.size();
        for (std::size_t i = kept; i > 0; --i) {
            if (!FStack[i - 1].Truth)
                FAsm.fstp(Slot(static_cast<int>(i - 1)));
        }
        for (std::size_t i = 0; i < kept; ++i) {
            if (FStack[i].Truth) {
                FAsm.mov(Scratch(), FStack[i].Reg);
                FAsm.fild(Scratch());
                FAsm.fstp(Slot(static_cast<int>(i)));
                Free(FStack[i].Reg);
            }
        }
        if (signedForm)
            FAsm.lea(x86::rdi, SignAt(signAt));
        if (builtin >= 0)
            FAsm.mov(x86::esi, builtin);
        FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(routine));
        FAsm.call(x86::rax);
        if (kept > 0) {
            FAsm.fstp(Argument(0));
            for (std::size_t i = 0; i < kept; ++i)
                FAsm.fld(Slot(static_cast<int>(i)));
            FAsm.fld(Argument(0));
        }
        for (TEntry& e : FStack)
            e.Truth = false;
        FStack.push_back(TEntry{});
        FNumbers = static_cast<int>(kept) + 1;
        FAsm.fucomi(x86::st0);
        FAsm.jp(Exit());
        return true;
    }

    // What the code knows of an equation it computes in place, as it goes.
    struct TCalleeState {
        const TProgram* Program;
        int Remaining; // calls still to come, this one included
        bool Computed;
        bool InMemory; // its value is in the program's InlinedValue
    };

    TCalleeState* CalleeState(const long double* value)
    {
        for (TCalleeState& c : Callees) {
            if (&c.Program->InlinedValue == value)
                return &c;
        }
        return nullptr;
    }

    // A call of an equation computed in place: the first computes it here,
    // the others read the value it left. Its imaginary zero's sign is the one
    // the callee's linker knows, or the one it computed. A program that does
    // not follow signs stops where that is -0 (its own linker took it for +0),
    // as the real interpreter does.
    bool CallEquation(const TStep& s)
    {
        const TProgram* callee = TLinker::Program(*s.Callee);
        TCalleeState* state = callee ? CalleeState(&callee->InlinedValue) : nullptr;
        if (!state)
            return false;
        const bool known = !callee->RealSignOfResult;
        const int sign = SignExponentOf(callee->RealImaginary) >> 15;
        if (!FSigns && known && sign)
            return false;
        if (!(state->Computed ? Reload(*state) : Compute(*state)))
            return false;
        const std::size_t top = FStack.size() - 1;
        const std::size_t slot = static_cast<std::size_t>(state - Callees.data());
        if (known) {
            FStack[top].Sign = sign;
        } else if (FSigns) {
            FAsm.mov(x86::ecx, CalleeSign(slot));
            SetSign(top, x86::ecx);
        } else {
            FAsm.cmp(CalleeSign(slot), 0);
            FAsm.jne(Exit());
            FStack[top].Sign = 0;
        }
        return true;
    }

    // The callee's steps over the values there are; where a later call reads
    // the value, a copy stays under it as a hidden entry. Where its linker
    // does not know the sign of its value's imaginary zero, the callee follows
    // signs as it runs.
    bool Compute(TCalleeState& state)
    {
        const bool caller = FSigns;
        FSigns = caller || state.Program->RealSignOfResult;
        const bool computed = CalleeValue(state);
        FSigns = caller;
        if (!computed)
            return false;
        state.Computed = true;
        if (--state.Remaining == 0)
            return true;
        if (!PushNumber([this] { FAsm.fld(x86::st0); }))
            return false;
        TEntry& kept = FStack[FStack.size() - 2];
        kept.Parameter = &state.Program->InlinedValue;
        kept.Callee = true;
        kept.Reused = true;
        kept.Stored = false;
        FStack.back().Sign = kept.Sign;
        return true;
    }

    // The callee's value on top, as a number; the sign of its imaginary zero
    // in the callee's slot where the linker does not know it.
    bool CalleeValue(const TCalleeState& state)
    {
        const TProgram& callee = *state.Program;
        for (const TStep& s : callee.RealSteps) {
            if (!Step(s))
                return false;
        }
        if (callee.RealSteps.empty() && !PushNumber([this] { FAsm.fldz(); }))
            return false;
        if (!AsNumbers(1))
            return false;
        if (callee.RealSignOfResult) {
            GetSign(FStack.size() - 1, x86::ecx);
            FAsm.mov(CalleeSign(static_cast<std::size_t>(&state - Callees.data())), x86::ecx);
        }
        return true;
    }

    // Whether the hidden entry at index at can trade places with the top one:
    // just under it, the top a number whose sign is not in the frame.
    bool Takeable(std::size_t at) const
    {
        const TEntry& top = FStack.back();
        return at + 2 == FStack.size() && !top.Truth && top.Sign != Dynamic;
    }

    bool Reload(TCalleeState& state)
    {
        if (!RoomForEntry()) // first: the entries' places move as hidden ones go
            return false;
        const long double* value = &state.Program->InlinedValue;
        const bool last = --state.Remaining == 0;
        if (TEntry* kept = HiddenEntry(value)) {
            const auto at = static_cast<std::size_t>(kept - FStack.begin());
            if (last && Takeable(at)) {
                // The last call takes the kept value itself, from under the top.
                FAsm.fxch(x86::st1);
                std::swap(FStack[at], FStack.back());
                FStack.back() = TEntry{};
                return true;
            }
            const uint32_t k = Register(at);
            kept->Reused = !last;
            return PushNumber([&] { FAsm.fld(x86::st(k)); });
        }
        if (!state.InMemory)
            return false;
        return PushNumber([&] {
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(value));
            FAsm.fld(x86::tword_ptr(x86::rax));
        });
    }

    // The parameter of an inlined equation takes the top value the steps see,
    // its imaginary part the zero the linker knows. Where the program does
    // not follow signs, the value stays as the parameter's hidden entry, and
    // only the last binding is stored.
    bool Bind(const TStep& s, bool last)
    {
        if (FSigns)
            return Expose(1) && BindInMemory(s);
        if (TEntry* old = HiddenEntry(&s.Target->Real))
            Remove(static_cast<std::size_t>(old - FStack.begin()), false);
        if (FStack.size() == Hidden()) // nothing to bind
            return false;
        // The registers it takes first: the entries' places move as hidden ones go.
        if (!Room(FStack[TopVisible()].Truth + last))
            return false;
        const std::size_t at = TopVisible();
        if (!AsNumbersFrom(at))
            return false;
        FStack[at].Sign = s.NegativeZero ? 1 : 0;
        if (last) {
            StoreZero(&s.Target->Imag, at);
            FAsm.fld(x86::st(Register(at)));
            FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(s.Target));
            FAsm.fstp(x86::tword_ptr(x86::rax, offsetof(TComplex, Real)));
        }
        FStack[at].Parameter = &s.Target->Real;
        FStack[at].Stored = last;
        return true;
    }

    bool BindInMemory(const TStep& s)
    {
        if (!AsNumbers(1))
            return false;
        StoreZero(&s.Target->Imag, FStack.size() - 1);
        FAsm.mov(x86::rax, reinterpret_cast<uint64_t>(s.Target));
        FAsm.fstp(x86::tword_ptr(x86::rax, offsetof(TComplex, Real)));
        FStack.pop_back();
        --FNumbers;
        return true;
    }

    // Where the program leaves the real numbers with the present numbers on
    // the x87 registers: they are dropped and NaN returned.
    Label Exit()
    {
        Label& exit = FExits[FNumbers];
        if (!exit.isValid())
            exit = FAsm.newLabel();
        return exit;
    }

    void Exits()
    {
        for (int numbers = 0; numbers <= Registers; ++numbers) {
            if (!FExits[numbers].isValid())
                continue;
            FAsm.bind(FExits[numbers]);
            for (int i = 0; i < numbers; ++i)
                FAsm.fstp(x86::st0);
            FAsm.jmp(FNotReal);
        }
        FAsm.bind(FNotReal);
        FAsm.fld(x86::tword_ptr(FNaN));
        FAsm.add(x86::rsp, FFrame);
        FAsm.ret();
    }

    void Constants()
    {
        FAsm.align(AlignMode::kData, 16);
        FAsm.bind(FNaN);
        FAsm.embed(&NotReal, 10);
    }

    x86::Assembler FAsm;
    bool FSigns; // the program (or the equation computed in place) follows the signs of imaginary zeros
    int32_t FFrame = 0;
    Label FNotReal = FAsm.newLabel();
    Label FNaN = FAsm.newLabel();
    TEntries FStack;
    int FNumbers = 0;    // entries in x87 registers
    uint32_t FTaken = 0; // truth registers in use, one bit each
    Label FExits[Registers + 1]; // by the numbers to drop, where needed
    // Of each step, whether it is a parameter's last binding; and the
    // parameters met looking for them. The thread's, so that a relink keeps
    // their capacity.
    static inline thread_local std::vector<bool> LastBinding;
    static inline thread_local std::vector<const TComplex*> Seen;
    static inline thread_local std::vector<TCalleeState> Callees;
};

} // namespace

namespace {

// The thread's, so that a relink keeps their capacity.
thread_local std::vector<TInlinedCallee> FoundCallees;
thread_local std::vector<const long double*> FoundRealInputs, FoundImaginaryInputs;

} // namespace

TGeneratedCode GenerateRealCode(TProgram& program, bool signs)
{
    if (!program.Real || !CanGenerateCode() || !program.Evaluator->MayTake(TkvMathEvaluator::epGeneratedCode))
        return {};
    const TCallees callees = FindInlinedCallees(program, FoundCallees, FoundRealInputs, FoundImaginaryInputs);
    program.CodePending = callees == TCallees::NotCurrent;
    if (callees != TCallees::Inlinable)
        return {};
    CodeHolder code;
    code.init(Environment::host());
    TCodeGenerator generator(code, signs);
    if (!generator.Program(program, FoundCallees, FoundRealInputs, FoundImaginaryInputs))
        return {};
    code.flatten();
    code.resolveUnresolvedLinks();
    const size_t size = code.codeSize();
    void* executable = nullptr;
    void* writable = nullptr;
    if (Allocator().alloc(&executable, &writable, size) != kErrorOk)
        return {};
    code.relocateToBase(reinterpret_cast<uint64_t>(executable));
    code.copyFlattenedData(writable, size, CopySectionFlags::kPadSectionBuffer);
    return TGeneratedCode(reinterpret_cast<TRealCode>(executable));
}

void TGeneratedCode::Release()
{
    if (FEntry)
        Allocator().release(reinterpret_cast<void*>(FEntry));
    FEntry = nullptr;
}

} // namespace kv
