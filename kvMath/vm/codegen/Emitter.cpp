#include "kvMath/vm/codegen/Emitter.h"

#include "kvMath/vm/x86/CodeMemory.h"

namespace kv {

TRealCode TEmitter::Finish()
{
    if (!Resolve())
        return nullptr;
    return reinterpret_cast<TRealCode>(x86::PlaceCode(Code()));
}

void TGeneratedCode::Release()
{
    x86::ReleaseCode(reinterpret_cast<const void*>(FEntry));
    FEntry = nullptr;
}

} // namespace kv
