/*
 * Looks up a node kind's caption in a table expanded from KV_INSTRUCTION_KINDS, so its order
 * matches the enumeration's.
 */
#include "kvMath/equation/Instruction.h"

#include <iterator>

namespace kv {

const char* InstructionCaption(uint8_t kind)
{
    static const char* const captions[] = {
#define KV_KIND_CAPTION(name, caption) caption,
        KV_INSTRUCTION_KINDS(KV_KIND_CAPTION)
#undef KV_KIND_CAPTION
    };
    return kind < std::size(captions) ? captions[kind] : nullptr;
}

} // namespace kv
