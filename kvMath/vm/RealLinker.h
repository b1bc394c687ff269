#pragma once

#include <cstdint>

namespace kv {

struct TProgram;

// Gives a linked program its real program where it has one (TProgram::Real):
// a pure program whose every value is real, each step running on real parts
// alone. Follows which values are known to have the imaginary part +0, so
// that a product or quotient of two of them gives the complex program's real
// part even when it is zero; where that is not known, the step is guarded and
// a zero result leaves the real program. deepest is the complex program's
// deepest stack.
void LinkRealProgram(TProgram& program, int32_t deepest);

// Makes the real program's machine code, where it can have some (see
// GenerateRealCode), or else the complex program's (GenerateComplexCode); its
// CodePending is left set only where the equations it calls are not linked at
// its revision yet.
void GenerateCode(TProgram& program);

} // namespace kv
