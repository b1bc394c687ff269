/*
 * Places code in executable pages only once it resolves, and releases it.
 */
#include "kvMath/vm/codegen/Emitter.h"

#include "kvMath/vm/x86/CodeMemory.h"

namespace kv {

void* TEmitter::Placed() { return Resolve() ? x86::PlaceCode(Code()) : nullptr; }

void ReleaseCode(const void* entry) { x86::ReleaseCode(entry); }

} // namespace kv
