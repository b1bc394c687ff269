/*
 * Decides whether every equation a program calls can be computed in place, and collects those
 * equations. Both entry points run one depth-first search, over real or complex steps: Calls walks
 * a program's steps, Call judges each callee and descends into it through Calls again. Callees,
 * and the inputs of real programs, gather in the caller's vectors, which may be incomplete unless
 * the result is Inlinable.
 */
#include "kvMath/vm/InlinedCalls.h"

#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Program.h"

#include <algorithm>

namespace kv {

namespace {

class TCalleeSearch {
public:
    TCalleeSearch(bool complex, std::vector<TInlinedCallee>& callees, std::vector<const long double*>& realInputs,
                  std::vector<const long double*>& imaginaryInputs)
        : FComplex(complex), FCallees(callees), FRealInputs(realInputs), FImaginaryInputs(imaginaryInputs)
    {
        FCallees.clear();
        // The path is shared by the thread, so a second search must not start on it before the
        // first ends.
        FPath.clear();
    }

    // The calls of one program, and the programs they call the first time
    // each is met.
    TCallees Calls(const TProgram& program)
    {
        const std::vector<TStep>& steps = FComplex ? program.Steps : program.RealSteps;
        FSteps += steps.size();
        // The root counts towards the depth: 64 programs may be on the path, and a 65th is
        // refused. Exactly PollInterval steps still pass.
        if (FPath.size() >= MaxInlinedDepth || FSteps > Linker::PollInterval)
            return TCallees::Refused;
        FPath.push_back(&program);
        TCallees found = TCallees::Inlinable;
        for (const TStep& s : steps) {
            if (s.Op == TOpcode::CallEquation)
                found = Worse(found, Call(s, program));
            // NotCurrent does not end the loop, since a later call may still turn the result into
            // Refused.
            if (found == TCallees::Refused)
                break;
        }
        FPath.pop_back();
        return found;
    }

private:
    // Relies on TCallees being declared from best to worst.
    static TCallees Worse(TCallees a, TCallees b) { return std::max(a, b); }

    TCallees Call(const TStep& s, const TProgram& caller)
    {
        const TEquation& equation = *s.Callee;
        const TProgram* callee = equation.Program();
        if (!s.Cached || s.Count != 0)
            return TCallees::Refused;
        if (!callee || !equation.Built() || equation.Status() != scOk || callee->Revision != caller.Revision)
            return TCallees::NotCurrent;
        // Must come before the lookup below: a callee on the path is already in FCallees, and a
        // cycle would pass there as one more use.
        if (std::find(FPath.begin(), FPath.end(), callee) != FPath.end())
            return TCallees::Refused; // a cycle, which the interpreter reports
        const auto met = std::find_if(FCallees.begin(), FCallees.end(),
                                      [&](const TInlinedCallee& c) { return c.Program == callee; });
        if (met != FCallees.end()) {
            // Its own calls are not walked again. If the root calls A and B, and B calls A, A ends
            // with 2 uses and B with 1.
            ++met->Uses;
            return TCallees::Inlinable;
        }
        if (!Computable(*callee))
            return TCallees::Refused;
        FCallees.push_back({callee, 1});
        AddInputs(*callee);
        return Calls(*callee);
    }

    // A callee that binds no parameter, whose value is its real program's
    // (and that program does not follow signs) or its complex program's.
    bool Computable(const TProgram& callee) const
    {
        const bool program = FComplex || (callee.Real && !callee.RealSigns);
        // Reusable is tested too because the linker also empties BoundParameters when a program is
        // not reusable.
        return program && !callee.CallsHost && callee.Reusable && callee.BoundParameters.empty();
    }

    void AddInputs(const TProgram& callee)
    {
        if (FComplex)
            return;
        for (const long double* re : callee.RealInputs)
            AddOnce(FRealInputs, re);
        for (const long double* im : callee.ImaginaryInputs)
            AddOnce(FImaginaryInputs, im);
    }

    static void AddOnce(std::vector<const long double*>& inputs, const long double* input)
    {
        // Compares addresses, not values: two inputs that are equal now may differ later.
        if (std::find(inputs.begin(), inputs.end(), input) == inputs.end())
            inputs.push_back(input);
    }

    bool FComplex;          // the complex programs' steps, or the real programs'
    std::size_t FSteps = 0; // of the program and its callees, each once
    std::vector<TInlinedCallee>& FCallees;
    std::vector<const long double*>& FRealInputs;
    std::vector<const long double*>& FImaginaryInputs;
    // The programs being searched, outermost first; the thread's, so that a
    // relink keeps its capacity.
    static inline thread_local std::vector<const TProgram*> FPath;
};

} // namespace

TCallees FindInlinedCallees(const TProgram& program, std::vector<TInlinedCallee>& callees,
                            std::vector<const long double*>& realInputs,
                            std::vector<const long double*>& imaginaryInputs)
{
    // Seeded first, so that inputs the callees share with the program are not added twice.
    realInputs.assign(program.RealInputs.begin(), program.RealInputs.end());
    imaginaryInputs.assign(program.ImaginaryInputs.begin(), program.ImaginaryInputs.end());
    return TCalleeSearch(false, callees, realInputs, imaginaryInputs).Calls(program);
}

TCallees FindComputedCallees(const TProgram& program, std::vector<TInlinedCallee>& callees)
{
    // Only fills the constructor's references; a complex search adds no inputs.
    static thread_local std::vector<const long double*> none;
    return TCalleeSearch(true, callees, none, none).Calls(program);
}

} // namespace kv
