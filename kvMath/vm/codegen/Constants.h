#pragma once

// The constants of one routine: the literals it loads and the values it
// embeds, each once, in its data after the code, read relative to the
// instruction. A value a double holds exactly is kept as one: fld m64, or an
// operand of the arithmetic, costs the unit a fraction of fld m80. The
// generator runs inside an evaluation whose flags it must not touch: the
// values are read as bits, never through the x87 unit.
#include "kvMath/vm/codegen/Emitter.h"

#include <cstdint>
#include <vector>

namespace kv {

// The bits of an extended value.
struct TExtendedBits {
    uint64_t Mantissa;
    uint16_t SignExponent;
};

TExtendedBits BitsOf(long double v);
bool SameBits(long double a, long double b);
// The value with its sign changed, as fchs changes it.
long double Negated(long double v);

class TConstantPool {
public:
    explicit TConstantPool(TEmitter& emit) : FEmit(emit) { FConstants.clear(); }

    // Pushes the value onto the x87 stack: fldz, fld1, the double or the
    // extended value.
    void Load(long double value);
    // Where the value is a double: the operand of x87 arithmetic it makes.
    bool AsOperand(long double value, TMem& operand);
    // The extended value's place.
    TMem Extended(long double value);
    // The data, after the routine's code.
    void Emit();

private:
    struct TConstant {
        long double Value;
        uint8_t Bytes; // 8: as a double, 10: as it is
        TLabel At;
    };

    TMem Data(long double value, uint8_t bytes);

    TEmitter& FEmit;
    static inline thread_local std::vector<TConstant> FConstants; // the thread's: a relink keeps its capacity
};

} // namespace kv
