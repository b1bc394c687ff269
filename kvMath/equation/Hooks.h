#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv KV_API {

class TEquation;

// The host's hooks. What one throws leaves the call that asked it (Build for
// the label hook, Evaluate for the others) unchanged.

// Which registry a name passed to OnAcceptLabel was looked up in.
enum TLabelType : uint8_t { ltConstant = 0, ltFunction = 1, ltVariable = 2 };

// The host's hook while compiling: it may change i to accept a name (an index in
// the registry lbtype names) or to refuse it (a negative value).
using TAcceptLabelProc = std::function<void(TEquation* Sender, const std::string& lb, TLabelType lbtype, int32_t& i)>;

// How a message meant for the user is shown (an equation that failed to build
// was evaluated). A GUI host shows a modal box, a command-line host prints it;
// unassigned, the evaluator keeps it as its LastMessage() and says nothing.
// The hook may rebuild the model; the evaluation then ends with the error "The
// model changed during its evaluation".
using TShowMessageProc = std::function<void(TEquation* Sender, const std::string& message)>;

// Asked during an evaluation, on the evaluating thread: true ends it with the
// error "The evaluation was cancelled". It is asked whenever an equation starts
// (the one evaluated and every one it calls; a value reused within the
// evaluation starts nothing, nor does one that machine code computes in place,
// a few thousand steps at most) and every few thousand steps of a long list,
// so a cheap answer (reading a flag another thread sets) costs nothing measurable;
// it must not change the model. It may evaluate equations of the model (a
// limit the user set): those evaluations are nested in the one it interrupts,
// and the hook is not asked again while it runs.
using TCancelQueryProc = std::function<bool()>;

} // namespace kv
