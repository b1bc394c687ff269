#include "kvMath/vm/ReachOfCalls.h"

#include "kvMath/builtins/Functions.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/context/Context.h"
#include "kvMath/vm/Linker.h"

#include <algorithm>

namespace kv {

namespace {

// Where a search stands with each equation it looked at, by place in the list
// (Tarjan's strongly connected components: the equations of a cycle of calls
// reach what each of them reaches).
struct TNode {
    uint64_t Search = 0; // the search that looked at it; another one's data is stale
    uint32_t Order = 0;  // when the search opened it
    uint32_t Low = 0;    // the earliest opened equation it reaches back to
    bool Open = false;   // on the stack of its component
    bool Provisional = false;
    TReach Reach;
    int32_t Depth = 1;  // as TKnownReach's, from the callees closed when it was read
    bool Calls = false; // its list calls an equation
    uint64_t Collected = 0; // the last walk for parameters that reached it
    uint64_t Turn = 0;      // the last search for parameters that came to it
};

// An equation opened and not yet closed: the next node of its list to follow.
struct TFrame {
    int32_t Place;
    const TInstruction* Next;
};

thread_local std::vector<TNode> Nodes;
thread_local std::vector<int32_t> Component; // opened, their component not yet closed
thread_local std::vector<TFrame> Frames;
thread_local uint64_t Searches = 0;
thread_local uint32_t Opened = 0;
thread_local std::vector<int32_t> Pending; // equations a walk for parameters is yet to look at
thread_local uint64_t Collections = 0;
thread_local std::vector<int32_t> Unknown; // equations whose parameters are being found, callers first
thread_local uint64_t Turns = 0;

const TReach HostReach{true, false};

} // namespace

bool IsRand(const TFunction& f) { return f.ParamCount() == 1 && f.Proc().Proc1 == FnRand; }

TReachOfCalls::TReachOfCalls(const TContext& context)
    : FContext(context), FStamp(context.CallGraphRevision() + 1)
{
    const auto count = static_cast<std::size_t>(context.Equations().Count());
    if (Nodes.size() < count)
        Nodes.resize(count);
}

TReach TReachOfCalls::Of(int32_t place, TEquation& equation)
{
    if (equation.KnownReach().Stamp == FStamp)
        return equation.KnownReach().Reach;
    Search(place);
    return Nodes[static_cast<std::size_t>(place)].Reach;
}

int32_t TReachOfCalls::Depth(int32_t place, const TEquation& equation) const
{
    if (equation.KnownReach().Stamp == FStamp)
        return equation.KnownReach().Depth;
    return Nodes[static_cast<std::size_t>(place)].Depth;
}

namespace {

// What a callee adds to its caller's depth: nothing where the caller's program
// inlines it (its list calls no equation) or it does not run (it failed to
// build), its own depth where it is called.
int32_t CalledDepth(bool calls, int32_t depth) { return calls ? depth : 0; }

} // namespace

void TReachOfCalls::Search(int32_t place)
{
    ++Searches;
    Opened = 0;
    Component.clear();
    Frames.clear();
    Open(place);
    while (!Frames.empty()) {
        if (!Advance())
            Close();
    }
}

// Looks at an equation's own list for the first time in this search.
void TReachOfCalls::Open(int32_t place)
{
    const TEquation& e = *FContext.Equations().Items(place);
    TNode& node = Nodes[static_cast<std::size_t>(place)];
    node = TNode{Searches, Opened, Opened, true, false, TReach{}, 1, false, node.Collected, node.Turn};
    ++Opened;
    Component.push_back(place);
    const TInstruction* first = nullptr;
    if (!e.Built()) {
        node.Reach = HostReach; // it builds when called: what it will hold is not known
        node.Provisional = true;
    } else if (e.Status() != scOk) {
        node.Reach.Pure = false;
    } else {
        first = e.First();
    }
    Frames.push_back({place, first});
}

// Follows the top equation's list up to the next callee to open; false at its end.
bool TReachOfCalls::Advance()
{
    TFrame& frame = Frames.back();
    TNode& node = Nodes[static_cast<std::size_t>(frame.Place)];
    while (const TInstruction* n = frame.Next) {
        frame.Next = n->Next;
        if (n->Kind == ikOperator) {
            const TOperator* op = FContext.Operators().Items(n->Index);
            node.Provisional = node.Provisional || !op;
            if (!op || BuiltinOperatorIndex(op->Proc()) < 0)
                node.Reach = HostReach;
        } else if (n->Kind == ikFunction) {
            const TFunction* f = FContext.Functions().Items(n->Index);
            node.Provisional = node.Provisional || !f;
            if (!f || BuiltinFunctionIndex(f->Proc(), f->ParamCount()) < 0)
                node.Reach = HostReach;
            else
                node.Reach.Pure = node.Reach.Pure && !IsRand(*f);
        } else if (n->Kind == ikLocalFunction) {
            TEquation* callee = FContext.Equations().Items(n->Index);
            node.Calls = true;
            if (!callee) {
                node.Reach = HostReach;
                node.Provisional = true;
            } else if (const TKnownReach& known = callee->KnownReach(); known.Stamp == FStamp) {
                node.Reach.Add(known.Reach);
                node.Depth = std::max(node.Depth, 1 + CalledDepth(known.Calls, known.Depth));
            } else if (Nodes[static_cast<std::size_t>(n->Index)].Search != Searches) {
                Open(n->Index);
                return true;
            } else {
                Follow(n->Index);
            }
        }
    }
    return false;
}

// What a caller takes from a callee looked at in this search: the reach of
// its closed component, or where it reaches back to in one still open.
void TReachOfCalls::Follow(int32_t place)
{
    TNode& caller = Nodes[static_cast<std::size_t>(Frames.back().Place)];
    const TNode& callee = Nodes[static_cast<std::size_t>(place)];
    if (callee.Open) {
        caller.Low = std::min(caller.Low, callee.Low);
        return;
    }
    caller.Reach.Add(callee.Reach);
    caller.Provisional = caller.Provisional || callee.Provisional;
    caller.Depth = std::max(caller.Depth, 1 + CalledDepth(callee.Calls, callee.Depth));
}

// The top equation's list is read: where it opened its component, the
// component's members share what any of them reaches, and keep it where it
// does not depend on what may be added or built.
void TReachOfCalls::Close()
{
    const int32_t place = Frames.back().Place;
    Frames.pop_back();
    TNode& node = Nodes[static_cast<std::size_t>(place)];
    if (node.Low == node.Order) {
        const auto first = std::find(Component.begin(), Component.end(), place);
        for (auto it = first; it != Component.end(); ++it) {
            const TNode& member = Nodes[static_cast<std::size_t>(*it)];
            node.Reach.Add(member.Reach);
            node.Provisional = node.Provisional || member.Provisional;
        }
        for (auto it = first; it != Component.end(); ++it) {
            TNode& member = Nodes[static_cast<std::size_t>(*it)];
            member.Reach = node.Reach;
            member.Provisional = node.Provisional;
            member.Open = false;
            if (!member.Provisional)
                Keep(*it);
        }
        Component.erase(first, Component.end());
    }
    if (!Frames.empty())
        Follow(place);
}

void TReachOfCalls::Keep(int32_t place) const
{
    const TNode& node = Nodes[static_cast<std::size_t>(place)];
    TKnownReach& known = FContext.Equations().Items(place)->KnownReach();
    known.Stamp = FStamp;
    known.Reach = node.Reach;
    known.Depth = node.Depth;
    known.Calls = node.Calls;
}

bool TReachOfCalls::AddParameters(int32_t place, std::vector<TComplex*>& parameters)
{
    KnowParameters(place);
    return Collect(place, parameters);
}

bool TReachOfCalls::ParametersKnown(const TEquation& equation) const
{
    return equation.KnownReach().ParametersStamp == FStamp;
}

// Shows look(place, equation) every equation reachable from the one at place,
// that one included, each once, not going on through those whose parameters
// are known; ends where look answers true, with that equation's place, or
// returns -1.
template <class TLook>
int32_t TReachOfCalls::Walk(int32_t place, TLook look)
{
    ++Collections;
    Nodes[static_cast<std::size_t>(place)].Collected = Collections;
    Pending.assign(1, place);
    while (!Pending.empty()) {
        const int32_t at = Pending.back();
        Pending.pop_back();
        const TEquation& e = *FContext.Equations().Items(at);
        if (look(at, e))
            return at;
        if (ParametersKnown(e) || !e.Built() || e.Status() != scOk)
            continue;
        for (const TInstruction* n = e.First(); n; n = n->Next) {
            if (n->Kind != ikLocalFunction || !FContext.Equations().Items(n->Index))
                continue;
            uint64_t& collected = Nodes[static_cast<std::size_t>(n->Index)].Collected;
            if (collected != Collections) {
                collected = Collections;
                Pending.push_back(n->Index);
            }
        }
    }
    return -1;
}

// Adds the parameters of the equation at place and of every equation it
// reaches, taking those known of an equation whole; stops where they are too
// many (false).
bool TReachOfCalls::Collect(int32_t place, std::vector<TComplex*>& parameters)
{
    const std::size_t start = parameters.size();
    return Walk(place, [&](int32_t, const TEquation& e) {
               if (ParametersKnown(e)) {
                   const TKnownReach& known = e.KnownReach();
                   parameters.insert(parameters.end(), known.Parameters.begin(), known.Parameters.end());
               } else {
                   for (int32_t i = 0; i < e.Locals().Count(); ++i)
                       parameters.push_back(&e.Locals().Items(i)->Value());
               }
               return (ParametersKnown(e) && !e.KnownReach().FewParameters) ||
                      parameters.size() - start > Linker::MaxBoundParameters;
           }) < 0;
}

// Finds the parameters of every equation reachable from the one at place,
// callees before callers, so that each is collected one call deep. An
// equation whose turn has come but not ended (in a cycle of calls) is walked
// through, which still finds all that it reaches.
void TReachOfCalls::KnowParameters(int32_t place)
{
    ++Turns;
    Nodes[static_cast<std::size_t>(place)].Turn = Turns;
    Unknown.assign(1, place);
    while (!Unknown.empty()) {
        const int32_t top = Unknown.back();
        const int32_t next = Walk(top, [&](int32_t at, const TEquation& e) {
            return !ParametersKnown(e) && Nodes[static_cast<std::size_t>(at)].Turn != Turns;
        });
        if (next >= 0) {
            Nodes[static_cast<std::size_t>(next)].Turn = Turns;
            Unknown.push_back(next);
            continue;
        }
        Unknown.pop_back();
        TEquation& e = *FContext.Equations().Items(top);
        if (ParametersKnown(e))
            continue;
        TKnownReach& known = e.KnownReach();
        known.Parameters.clear();
        known.FewParameters = Collect(top, known.Parameters);
        std::sort(known.Parameters.begin(), known.Parameters.end());
        known.Parameters.erase(std::unique(known.Parameters.begin(), known.Parameters.end()), known.Parameters.end());
        known.FewParameters = known.FewParameters && known.Parameters.size() <= Linker::MaxBoundParameters;
        if (!known.FewParameters)
            known.Parameters.clear();
        known.ParametersStamp = FStamp;
    }
}

void TReachOfCalls::KeepParameters(TEquation& equation, const std::vector<TComplex*>& parameters, bool few) const
{
    equation.KnownReach().ParametersStamp = FStamp;
    equation.KnownReach().Parameters.assign(parameters.begin(), parameters.end());
    equation.KnownReach().FewParameters = few;
}

} // namespace kv
