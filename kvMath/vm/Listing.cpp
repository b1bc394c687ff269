#include "kvMath/vm/Listing.h"

#include "kvMath/context/Context.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Program.h"
#include "kvMath/vm/RealLinker.h"

#include <cstdio>

namespace kv {

namespace {

class TLister {
public:
    TLister(TEquation& equation, const TProgram& program, bool real)
        : FEquation(equation), FProgram(program), FContext(*program.Context), FReal(real)
    {
    }

    std::string Steps(const std::vector<TStep>& steps) const
    {
        std::string listing;
        for (const TStep& s : steps) {
            if (!listing.empty())
                listing += '\n';
            listing += Step(s);
        }
        // The sign flags belong to the whole real program, not to one step, hence a closing line
        // of their own.
        if (FReal && (FProgram.RealSigns || FProgram.RealSignOfResult))
            listing += "\nsigns";
        return listing;
    }

    std::string Step(const TStep& s) const
    {
        std::string line = OpcodeInfo(s.Op).Name;
        const auto add = [&](const std::string& word) {
            if (!word.empty())
                line += ' ' + word;
        };
        switch (s.Op) {
        case TOpcode::Push:
            add(Operand(s.A, s.ASource));
            break;
        case TOpcode::PushDouble:
            add(DoubleVariable(s.Double));
            break;
#define KV_BINARY_LISTING(unused, name, complex, real, realOnly) \
    case TOpcode::name:                   \
        add(OperatorName(s));             \
        break;                            \
    case TOpcode::name##Operand:          \
        add(OperatorName(s));             \
        add(Operand(s.A, s.ASource));     \
        break;                            \
    case TOpcode::Push##name:             \
        add(OperatorName(s));             \
        add(Operand(s.A, s.ASource));     \
        add(Operand(s.B, s.BSource));     \
        break;
            KV_BINARY_OPERATIONS(KV_BINARY_LISTING, )
#undef KV_BINARY_LISTING
        case TOpcode::PowerIntOperand:
            add(std::to_string(s.Count));
            break;
        case TOpcode::PushPowerInt:
            add(Operand(s.A, s.ASource));
            add(std::to_string(s.Count));
            break;
        case TOpcode::CallOperand1:
            add(FunctionName(s, 1));
            add(Operand(s.A, s.ASource));
            break;
        case TOpcode::Call0:
        case TOpcode::Call1:
        case TOpcode::Call2:
        case TOpcode::Call3:
        case TOpcode::Call4:
            add(FunctionName(s, OpcodeInfo(s.Op).Takes));
            break;
        case TOpcode::CallRoutine:
            add(RoutineName(s));
            break;
        case TOpcode::CallEquation:
            add(s.Callee->Name() + "/" + std::to_string(s.Count));
            break;
        case TOpcode::Bind:
            add(Parameter(&s.Target->Real));
            if (FReal && !FProgram.RealSigns && s.NegativeZero)
                add("-0");
            break;
        case TOpcode::Negate:
        case TOpcode::If:
        case TOpcode::Skip:
        case TOpcode::Poll:
            break;
        }
        if (s.Guarded)
            add("guarded");
        if (s.Op == TOpcode::CallEquation && s.Cached)
            add("cached");
        return line;
    }

private:
    // The inline operations (arithmetic, and in real programs comparisons and
    // logic) name no routine. A real program's routines are the real forms of
    // the built-ins its steps record.
    std::string OperatorName(const TStep& s) const
    {
        if (BinaryOf(s.Op) != TOpcode::Operator)
            return "";
        for (int i = 0; i < FContext.Operators().Count(); ++i) {
            const TOperator* op = FContext.Operators().Items(i);
            if (FReal ? BuiltinOperatorIndex(op->Proc()) == s.Builtin : op->Proc() == s.Operator)
                return op->Name();
        }
        return "?";
    }

    std::string FunctionName(const TStep& s, int32_t arity) const
    {
        for (int i = 0; i < FContext.Functions().Count(); ++i) {
            const TFunction* f = FContext.Functions().Items(i);
            if (f->ParamCount() != arity)
                continue;
            if (FReal ? BuiltinFunctionIndex(f->Proc(), arity) == s.Builtin : SameRoutine(f->Proc(), s.Function, arity))
                return f->Name();
        }
        return "?";
    }

    std::string RoutineName(const TStep& s) const
    {
        for (int i = 0; i < FContext.Functions().Count(); ++i)
            if (&FContext.Functions().Items(i)->Routine() == s.Routine)
                return FContext.Functions().Items(i)->Name();
        return "?";
    }

    std::string Operand(const TOperand& a, TSource source) const
    {
        if (source == TSource::Literal)
            return Number(a.Value());
        for (int i = 0; i < FContext.Constants().Count(); ++i)
            if (ValueOperand(FContext.Constants().Items(i)->Value()) == a)
                return "#" + FContext.Constants().Items(i)->Name();
        for (int i = 0; i < FContext.Variables().Count(); ++i)
            if (VariableOperand(*FContext.Variables().Items(i)) == a)
                return "$" + FContext.Variables().Items(i)->Name();
        return Parameter(a.Re);
    }

    std::string DoubleVariable(const double* value) const
    {
        for (int i = 0; i < FContext.Variables().Count(); ++i)
            if (FContext.Variables().Items(i)->DoublePart() == value)
                return "$" + FContext.Variables().Items(i)->Name();
        return "?";
    }

    std::string Parameter(const long double* re) const
    {
        for (int k = 0; k < FContext.Equations().Count(); ++k) {
            const TEquation* e = FContext.Equations().Items(k);
            for (int i = 0; i < e->Locals().Count(); ++i) {
                if (&e->Locals().Items(i)->Value().Real != re)
                    continue;
                const std::string& name = e->Locals().Items(i)->Name();
                return e == &FEquation ? "@" + name : "@" + e->Name() + "." + name;
            }
        }
        return "?";
    }

    // The linker's literals have at most one nonzero part, so one number suffices: 3i gives "3j",
    // while an imaginary zero prints like a real one.
    static std::string Number(const TComplex& v)
    {
        char text[64];
        if (v.Imag != 0)
            std::snprintf(text, sizeof text, "%.18Lgj", v.Imag);
        else
            std::snprintf(text, sizeof text, "%.18Lg", v.Real);
        return text;
    }

    TEquation& FEquation;
    const TProgram& FProgram;
    const TContext& FContext;
    bool FReal;
};

} // namespace

std::string StepListing(TEquation& equation)
{
    const TProgram* program = Linker::Current(equation);
    return program ? TLister(equation, *program, false).Steps(program->Steps) : "";
}

std::string RealStepListing(TEquation& equation)
{
    const TProgram* program = Linker::Current(equation);
    return program && program->Real ? TLister(equation, *program, true).Steps(program->RealSteps) : "";
}

bool HasGeneratedCode(TEquation& equation)
{
    TProgram* program = Linker::Current(equation);
    if (program && program->CodePending)
        GenerateCode(*program);
    return program && (program->RealCode || program->RealSignedCode);
}

bool HasComplexCode(TEquation& equation)
{
    TProgram* program = Linker::Current(equation);
    if (program && program->CodePending)
        GenerateCode(*program);
    return program && program->ComplexCode;
}

} // namespace kv
