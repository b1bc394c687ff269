/*
 * Holds the option specs that several commands list in their table entries, and turns the parsed
 * text of those options into checked values. The specs only say how an option is spelt and
 * described; its range is checked when a command calls the function for it, and a bad value throws
 * instead of falling back to the default. LoadModel must run before RequirePoints, which reads the
 * document it fills.
 */
#include "tools/kvmath/CommandOptions.h"

#include "kvMath/core/RandomSeed.h"
#include "tools/kvmath/Errors.h"
#include "tools/kvmath/Session.h"
#include "tools/kvmath/TimeLimit.h"

#include <cstdint>

namespace kv {

const TOptionSpec SetOption{"set", 0, "NAME=VALUE",
                            "give NAME the VALUE: a bound variable (C, C_start, C_end, C_resol, X_start, X_end, "
                            "Y_start, Y_end; any letter case) a real number, any other name a variable the model "
                            "may use, real or complex (2+3j); repeatable"};
const TOptionSpec SeedSpec{"seed", 0, "N",
                           "start Rand's sequence at N, 0 to 4294967295 (0, where the window starts it, when not "
                           "given)"};
const TOptionSpec TimeoutSpec{"timeout", 0, "SECONDS",
                              "end with exit status 124 when the command has run that long (no limit when not given)"};
const TOptionSpec DigitsSpec{"digits", 0, "N", "significant digits of each value, 1 to 21 (15)"};
const TOptionSpec RawOption{"raw", 0, "", "keep the model text's bytes as they are, in and out"};

void LoadModel(const TParsedCommand& args, TSession& session)
{
    if (args.Operands.empty())
        session.LoadNothing();
    else
        session.Load(args.Operands.front());
    // Applied after the load, so that an assignment can replace what the model file brought.
    for (const std::string& assignment : args.All("set"))
        session.Set(assignment);
}

int DigitsOption(const TParsedCommand& args)
{
    const int digits = IntegerArgument("--digits", args.Last("digits", "15"));
    if (digits < 1 || digits > 21)
        throw TUsageError("--digits takes a number from 1 to 21");
    return digits;
}

void SeedOption(const TParsedCommand& args)
{
    if (!args.Has("seed"))
        return;
    const std::string text = args.Last("seed");
    // Ten digits are at most 9999999999, which stoull can hold and the test against UINT32_MAX
    // then refuses; a longer text could overflow it and throw something other than a usage error.
    // Signs and spaces, which stoull would accept, are refused too.
    const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoull(text) > UINT32_MAX)
        throw TUsageError("--seed takes a whole number from 0 to 4294967295, not '" + text + "'");
    SeedRandom(static_cast<uint32_t>(std::stoull(text)));
}

void RequirePoints(const TSession& session, const std::string& purpose)
{
    const int32_t points = session.Document.CounterResolution();
    if (points < 1)
        throw TModelError(session.Source + ": the counter resolution " + std::to_string(points) +
                          " gives no points " + purpose);
}

double TimeoutOption(const TParsedCommand& args)
{
    return args.Has("timeout") ? TimeoutSeconds(args.Last("timeout")) : 0;
}

} // namespace kv
