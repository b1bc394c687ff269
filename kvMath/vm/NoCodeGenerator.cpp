// A build without the code generator: the interpreter runs every program.
#include "kvMath/vm/GeneratedCode.h"

namespace kv {

TGeneratedCode GenerateRealCode(TProgram&, bool) { return {}; }

TComplexCode GenerateComplexCode(TProgram&) { return {}; }

void ReleaseCode(const void*) {}

bool CanGenerateCode() { return false; }

} // namespace kv
