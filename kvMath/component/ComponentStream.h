#pragma once

#include "kvMath/component/Component.h"

namespace kv {

class TReader;
class TWriter;

// A component as a binary stream: the signature "TPF0", the class name, the
// component name, its property records and the (empty) list of children.
void WriteComponent(TWriter& writer, const TComponent& component);
// Applies a stream to an existing component: properties it does not list keep
// their values, and records read before a failure stay applied.
void ReadComponent(TReader& reader, TComponent& component);

} // namespace kv
