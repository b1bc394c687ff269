/*
 * Pins down how the evaluator's registries of constants, variables, functions, operators and
 * equations store, find, replace and drop items, and how equations react to those changes. A test
 * works on a bare list, on a plain evaluator, or on a TModel, which brings its own variable x and
 * builds the equation text it is given. Position matters throughout: a lookup returns an index, a
 * removal shifts the later items down, and a name resolves to its lowest index. Each test creates
 * its own objects and the only shared data is constant, so no test depends on another having run.
 */
#include "ModelFixture.h"
#include "kvMath/core/Names.h"
#include "kvMath/builtins/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace kv {

namespace {

// The 10 value bytes of an extended float, as sign-exponent word and significand.
void ExpectBits(long double v, uint16_t signExponent, uint64_t significand)
{
    // A long double may take more room than its 10 value bytes. The rest is padding with no
    // defined content, so it is copied along but never compared.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    uint64_t m = 0;
    // The lowest byte is stored first, so going from byte 7 down to 0 shifts the most significant
    // byte in first.
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | bytes[i];
    EXPECT_EQ(m, significand);
    EXPECT_EQ(static_cast<uint16_t>(bytes[8] | (bytes[9] << 8)), signExponent);
}

// Serves only where an operator must be registered but the test reads the compiled code and never
// evaluates it.
TComplex Nothing(TComplex a, TComplex) { return a; }

// The built-in functions in the order model files and compiled equations rely
// on, with their arities.
const struct {
    // The array position is the expected registry index: Sin stands at 3, the same 3 that the
    // OnAcceptLabel test sees reported for it. Inserting an entry shifts all those after it.
    const char* name;
    int arity;
} BuiltinFunctions[] = {
    {"Neg", 1},  {"Not", 1},  {"Exp", 1},  {"Sin", 1},   {"Cos", 1},  {"Tan", 1},  {"If", 3},
    {"Abs", 1},  {"Sqrt", 1}, {"U", 1},    {"Rect", 1},  {"Sinc", 1}, {"Ln", 1},   {"Imp", 1},
    {"Round", 1}, {"Int", 1}, {"Odd", 1},  {"Rand", 1},  {"Cosh", 1}, {"Sinh", 1}, {"Tanh", 1},
    {"Re", 1},   {"Im", 1},   {"Diode", 1}, {"Asin", 1}, {"ACos", 1}, {"ATan", 1},
};

} // namespace

TEST(Registry, ItemsOutsideTheRangeAreNone)
{
    TConstants list(nullptr);
    EXPECT_EQ(list.Items(0), nullptr);
    list.Add("a", 1, 0);
    list.Add("b", 2, 0);
    EXPECT_EQ(list.Items(-1), nullptr);
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(list.Items(2), nullptr);
    EXPECT_EQ(list.Items(1)->Name(), "b");
}

TEST(Registry, IndexOfIgnoresCaseAndFindsTheFirst)
{
    TkvMathEvaluator e;
    EXPECT_EQ(e.Constants().IndexOf("PI"), 1);
    EXPECT_EQ(e.Constants().IndexOf("Pi"), 1);
    EXPECT_EQ(e.Functions().IndexOf("NEG"), 0);
    // The last of the 15 built-in operators, hence 14.
    EXPECT_EQ(e.Operators().IndexOf("XOR"), 14);
    EXPECT_EQ(e.Constants().IndexOf("tau"), -1);
    // The namesake goes to index 2, which raises the count to 3, yet the lookup still answers with
    // the built-in at 1.
    e.Constants().Add("pi", 3, 0);
    EXPECT_EQ(e.Constants().Count(), 3);
    EXPECT_EQ(e.Constants().IndexOf("pi"), 1);
}

// An equation is found by the name its last successful build gave it: one
// with no text, one that failed and one never built have none, even for "".
TEST(Registry, EquationsWithoutANameAreNeverFound)
{
    TkvMathEvaluator e;
    e.Equations().Add("")->Build();
    e.Equations().Add("bad: 1+")->Build();
    e.Equations().Add("later: 1");
    for (const char* name : {"", "bad", "later"})
        EXPECT_EQ(e.Equations().IndexOf(name), -1) << '"' << name << '"';
    // The third equation was added without a build. Building it now gives it the name before the
    // colon, which is then found in any letter case.
    e.Equations().Items(2)->Build();
    EXPECT_EQ(e.Equations().IndexOf("LATER"), 2);
}

TEST(Names, LettersOfWindows1252FoldToo)
{
    // No single offset folds these letters: C9 and E9 lie 20 hex apart, 8A and 9A lie 10 apart, 9F
    // and FF lie 60 apart. D7 and F7, like DF and FF, are also 20 apart and must still stay
    // different.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"abc", "ABC", true},          {"\xC9t\xE9", "\xE9T\xC9", true}, // Été
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},            // ŠŒŽŸ
        {"\xD7", "\xF7", false},        // the multiplication and division signs are no letters
        {"\xDF", "\xFF", false},        // ß has no upper case of its own
        {"a", "\xE1", false},         {"ab", "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Equal names must hash alike or a lookup would miss them. Different names may share a
        // hash, so nothing is claimed for those.
        if (c.same)
            EXPECT_EQ(NameHash(c.a), NameHash(c.b)) << c.a << " / " << c.b; // the registries look names up by it
    }
}

// The first item of a name is found wherever removals move it, in every list.
TEST(Registry, IndexOfFollowsRemovals)
{
    TConstants list(nullptr);
    TConstant* first = list.Add("a", 1, 0);
    list.Add("b", 2, 0);
    list.Add("A", 3, 0);
    list.Add("\xC9", 4, 0); // É
    EXPECT_EQ(list.IndexOf("a"), 0);
    EXPECT_EQ(list.IndexOf("\xE9"), 3);
    // Everything moves down by one: "b" to 0, "A" to 1 and the last to 2. "A" is now the first
    // item that answers to "a".
    delete first;
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(list.IndexOf("B"), 0);
    EXPECT_EQ(list.IndexOf("\xE9"), 2);
    // This is "A", the last item of that name, so the lookup has nothing left to fall back on.
    delete list.Items(1);
    EXPECT_EQ(list.IndexOf("a"), -1);

    TModel m{"f: 1", "g: 2", "F: 3"};
    delete m.Evaluator.Equations().Items(0);
    EXPECT_EQ(m.Evaluator.Equations().IndexOf("f"), 1);
    EXPECT_EQ(m.Evaluator.Equations().IndexOf("g"), 0);
    // With the first f gone, the name resolves to "F: 3", and 3*10 gives 30.
    EXPECT_EQ(m.Add("h: f*10").EvaluateReal(), 30.0L);
}

TEST(Registry, DestroyedItemLeavesItsListAndClearEmptiesIt)
{
    TConstants list(nullptr);
    TConstant* first = list.Add("a", 1, 0);
    list.Add("b", 2, 0);
    list.Add("c", 3, 0);
    // Taken after the additions, so that the difference checked below can come only from the
    // deletion.
    const unsigned revision = list.Revision();
    delete first;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name(), "b");
    EXPECT_EQ(list.Items(1)->Name(), "c");
    EXPECT_NE(list.Revision(), revision);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clearing a list that is already empty must be harmless.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Twice and Thrice share a signature but differ in result, so a value shows which one ran: 1
// becomes 2 or 3.
TComplex Twice(TComplex z) { return Complex(2 * z.Real, 2 * z.Imag); }
TComplex Thrice(TComplex z) { return Complex(3 * z.Real, 3 * z.Imag); }
// Left and Right each ignore one operand, so "1 pick 2" gives 1 with the first and 2 with the
// second.
TComplex Left(TComplex a, TComplex) { return a; }
TComplex Right(TComplex, TComplex b) { return b; }

// The machine calls routines of 0 to 4 arguments: a function of another arity
// is refused however it is made, and nothing is registered.
TEST(Registry, FunctionOfAnArityTheMachineDoesNotCallIsRefused)
{
    TModel m;
    TFunctions& functions = m.Evaluator.Functions();
    const int count = functions.Count();
    // One below the range, one just above it, and one far beyond.
    for (const int32_t arity : {-1, MaxFunctionArity + 1, 1000}) {
        EXPECT_THROW(functions.Add("F", arity, TFunctionProc()), ERegistryError) << arity;
        EXPECT_THROW(functions.Add("F", arity, [](std::span<const TComplex>) { return TComplex{}; }), ERegistryError);
        // Constructing the item on the list directly goes around Add, so the arity has to be
        // checked here as well.
        EXPECT_THROW(TFunction(&functions, "F", arity, TFunctionProc()), ERegistryError);
    }
    EXPECT_EQ(functions.Count(), count);
    EXPECT_EQ(functions.IndexOf("F"), -1);
    try {
        functions.Add("F", 5, TFunctionProc());
    } catch (const ERegistryError& e) {
        EXPECT_EQ(e.Message(), "A function takes 0 to 4 arguments, not 5");
    }
    // Both ends of the range are accepted, even with an empty procedure: registering looks at the
    // arity, not at whether there is something to call.
    for (int32_t arity = 0; arity <= MaxFunctionArity; ++arity)
        EXPECT_NE(functions.Add("F" + std::to_string(arity), arity, TFunctionProc()), nullptr);
}

// Add appends a namesake, which lookups never reach; the checked form refuses
// it, letter case aside, in every registry, and registers nothing.
TEST(Registry, AddUniqueRefusesANameTaken)
{
    TModel m;
    long double v = 0;
    const int constants = m.Evaluator.Constants().Count();
    EXPECT_THROW(m.Evaluator.Constants().AddUnique("PI", 3, 0), ERegistryError);
    // The model has already registered x, which is why "X" is taken and the variable count below
    // is 1.
    EXPECT_THROW(m.Evaluator.Variables().AddUnique("X", &v, nullptr), ERegistryError);
    EXPECT_THROW(m.Evaluator.Functions().AddUnique("sin", 1, Twice), ERegistryError);
    EXPECT_THROW(m.Evaluator.Functions().AddUnique("SIN", 1, [](std::span<const TComplex> a) { return a[0]; }),
                 ERegistryError);
    EXPECT_THROW(m.Evaluator.Operators().AddUnique("AND", 4, Left), ERegistryError);
    EXPECT_EQ(m.Evaluator.Constants().Count(), constants);
    EXPECT_EQ(m.Evaluator.Variables().Count(), 1);
    try {
        m.Evaluator.Variables().AddUnique("X", &v, nullptr);
    } catch (const ERegistryError& e) {
        EXPECT_EQ(e.Message(), "\"X\" is registered already");
    }

    EXPECT_NE(m.Evaluator.Variables().AddUnique("y", &v, nullptr), nullptr);
    EXPECT_NE(m.Evaluator.Functions().AddUnique("Twice", 1, Twice), nullptr);
    EXPECT_NE(m.Evaluator.Constants().AddUnique("tau", 6.25L, 0), nullptr);
    EXPECT_NE(m.Evaluator.Operators().AddUnique("left", 0, Left), nullptr);
    // The variable was registered by address, so a value stored afterwards is the one the
    // evaluation reads.
    v = 2;
    // The operator has level 0 and binds before the additions, so "1 left 5" is 1. The sum is 2*2
    // + 6.25 + 1 = 11.25.
    EXPECT_EQ(m.Add("a: Twice(y) + tau + 1 left 5").EvaluateReal(), 11.25L);

    m.Evaluator.Constants().Add("pi", 3, 0);
    EXPECT_EQ(m.Evaluator.Constants().IndexOf("pi"), 1) << "Add appends; the first stays the one found";
}

// Remove destroys every item of a name; what is not there is no error.
TEST(Registry, RemoveDestroysEveryItemOfAName)
{
    TConstants list(nullptr);
    list.Add("a", 1, 0);
    list.Add("b", 2, 0);
    list.Add("A", 3, 0);
    // One call takes both "a" and "A" and leaves only "b", so the same call repeated below finds
    // nothing and returns false.
    EXPECT_TRUE(list.Remove("a"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Name(), "b");
    EXPECT_FALSE(list.Remove("a"));
    EXPECT_FALSE(list.Remove("c"));

    TModel m{"f: 2", "g: f*3"};
    EXPECT_TRUE(m.Evaluator.Functions().Remove("Sin"));
    // The name is resolved when the equation is built, so a build after the removal fails.
    EXPECT_EQ(m.Add("s: Sin(1)").Status(), scFunctionNotDefined);
    // "F" matches f in spite of its case, and g moves from index 1 to 0.
    EXPECT_TRUE(m.Evaluator.Equations().Remove("F"));
    EXPECT_EQ(m.Evaluator.Equations().IndexOf("g"), 0);
}

// Replace puts the new item in the old one's place: the equations built
// before use it at their next evaluation, without a build. A name that is not
// registered, and a function of another arity, are refused, and the
// registries are left as they were.
TEST(Registry, ReplaceKeepsThePlaceSoBuiltEquationsUseTheNewItem)
{
    TModel m;
    long double other = 10;
    m.Evaluator.Functions().Add("Scale", 1, Twice);
    m.Evaluator.Constants().Add("k", 1, 0);
    m.Evaluator.Operators().Add("pick", 0, Left);
    // Built once, here. The steps below swap the items under it, and the value shows which ones
    // are in use: at first 2*1 + 1 + 1 = 4.
    TEquation& a = m.Add("a: Scale(x) + k + (1 pick 2)");
    m.X = 1;
    EXPECT_EQ(a.EvaluateReal(), 4.0L);
    const int functions = m.Evaluator.Functions().Count();
    const int place = m.Evaluator.Functions().IndexOf("Scale");

    TFunction* scale = m.Evaluator.Functions().Replace("SCALE", 1, Thrice);
    EXPECT_EQ(m.Evaluator.Functions().Items(place), scale);
    EXPECT_EQ(m.Evaluator.Functions().Count(), functions);
    // Only the function has changed: 3*1 + 1 + 1 = 5.
    EXPECT_EQ(a.EvaluateReal(), 5.0L);
    // A callable taking a span may stand in for a plain function as long as the arity is the same.
    // It returns x itself, so the sum is 1 + 1 + 1 = 3.
    m.Evaluator.Functions().Replace("Scale", 1, [](std::span<const TComplex> args) { return args[0]; });
    EXPECT_EQ(a.EvaluateReal(), 3.0L);
    // From here x is read from other, not from m.X: 10 + 1 + 1 = 12.
    m.Evaluator.Variables().Replace("x", &other, nullptr);
    EXPECT_EQ(a.EvaluateReal(), 12.0L);
    m.Evaluator.Constants().Replace("k", 100, 0);
    m.Evaluator.Operators().Replace("pick", 0, Right);
    // Both replacements show at once: 10 + 100 + 2 = 112.
    EXPECT_EQ(a.EvaluateReal(), 112.0L);
    EXPECT_EQ(m.Evaluator.Variables().Count(), 1);

    EXPECT_THROW(m.Evaluator.Functions().Replace("Scale", 2, Left), ERegistryError);
    EXPECT_THROW(m.Evaluator.Constants().Replace("nothing", 1, 0), ERegistryError);
    EXPECT_THROW(m.Evaluator.Variables().Replace("nothing", &other, nullptr), ERegistryError);
    EXPECT_EQ(m.Evaluator.Functions().Count(), functions);
    EXPECT_EQ(m.Evaluator.Constants().IndexOf("nothing"), -1);
    // The refused calls must not have touched the items this equation uses, so its value stays the
    // same.
    EXPECT_EQ(a.EvaluateReal(), 112.0L);
    try {
        m.Evaluator.Functions().Replace("Scale", 2, Left);
    } catch (const ERegistryError& e) {
        EXPECT_EQ(e.Message(), "\"Scale\" takes 1 argument, and so must what replaces it");
    }
}

TEST(Evaluator, RegistersTheBuiltinTableInOrder)
{
    TkvMathEvaluator e;
    // A fatal check, because the loop below indexes the table by the registry's count and would
    // read past its end if the two differed.
    ASSERT_EQ(e.Functions().Count(), std::ssize(BuiltinFunctions));
    for (int i = 0; i < e.Functions().Count(); ++i) {
        EXPECT_EQ(e.Functions().Items(i)->Name(), BuiltinFunctions[i].name);
        EXPECT_EQ(e.Functions().Items(i)->ParamCount(), BuiltinFunctions[i].arity) << BuiltinFunctions[i].name;
    }
    const struct {
        const char* name;
        // A lower level binds tighter: "^" at 0 comes before "*" at 1, and the logical operators
        // at 4 come last.
        int level;
    } operators[] = {{"^", 0},  {"*", 1},  {"/", 1},  {"\\", 1}, {"+", 2},  {"-", 2},   {">", 3},  {"<", 3},
                     {">=", 3}, {"<=", 3}, {"<>", 3}, {"=", 3},  {"and", 4}, {"or", 4}, {"xor", 4}};
    ASSERT_EQ(e.Operators().Count(), std::ssize(operators));
    for (int i = 0; i < e.Operators().Count(); ++i) {
        EXPECT_EQ(e.Operators().Items(i)->Name(), operators[i].name);
        EXPECT_EQ(e.Operators().Items(i)->Level(), operators[i].level);
    }
    ASSERT_EQ(e.Constants().Count(), 2);
    EXPECT_EQ(e.Constants().Items(0)->Name(), "e");
    EXPECT_EQ(e.Constants().Items(0)->Value().Real, std::exp(1.0L));
    EXPECT_EQ(e.Constants().Items(0)->Value().Imag, 0.0L);
    EXPECT_EQ(e.Constants().Items(1)->Name(), "pi");
    ExpectBits(e.Constants().Items(1)->Value().Real, 0x4000, 0xC90FDAA22168C235ull);
    EXPECT_EQ(e.Variables().Count(), 0);
    EXPECT_EQ(e.Equations().Count(), 0);
}

TEST(Evaluator, BuiltinConstantsHaveTheirExactBits)
{
    // The exponent word 0x4000 is 16384, one above the bias of 16383, so the significand is scaled
    // by 2, which fits a value between 2 and 4.
    ExpectBits(Pi, 0x4000, 0xC90FDAA22168C235ull);
    ExpectBits(ImpulseWidth, 0x3FE4, 0xABCC77118461CEFDull);
    ExpectBits(RandomScale, 0x3FEF, 0x810E35C08B2351F4ull);
}

TEST(Evaluator, ResetDropsHostVariablesAndEquations)
{
    TkvMathEvaluator e;
    long double v = 1;
    e.Variables().Add("v", &v, nullptr);
    // Added but not built, so Reset has to drop an equation in that state too.
    e.Equations().Add("a: v");
    e.Reset();
    EXPECT_EQ(e.Variables().Count(), 0);
    EXPECT_EQ(e.Equations().Count(), 0);
    // Reset leaves the built-in functions registered, so the evaluator can be used again straight
    // away.
    EXPECT_EQ(e.Functions().Count(), std::ssize(BuiltinFunctions));
}

TEST(Evaluator, SyntaxCharactersStartAtTheirDefaults)
{
    TkvMathEvaluator e;
    EXPECT_EQ(e.DecimalPoint(), '.');
    EXPECT_EQ(e.Imaginary(), 'j');
    EXPECT_EQ(e.OpenParentesis(), '(');
    EXPECT_EQ(e.CloseParentesis(), ')');
    EXPECT_EQ(e.Separator(), ';');
    EXPECT_EQ(e.OpenComment(), '{');
    EXPECT_EQ(e.CloseComment(), '}');
}

TEST(Evaluator, OwnerFreesTheEvaluator)
{
    TComponent form(nullptr);
    // There is no delete in this test: the form owns the evaluator and goes out of scope at the
    // end.
    auto* e = new TkvMathEvaluator(&form);
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), e);
}

TEST(Evaluator, IsBusyOnlyWhileAnEvaluationRuns)
{
    TModel m({"bad: 1+", "a: bad+1"});
    std::vector<bool> busy;
    // Set after the model is made, so only messages from the Evaluate call below are recorded.
    m.Evaluator.OnShowMessage = [&](TEquation*, const std::string&) { busy.push_back(m.Evaluator.Evaluating()); };
    EXPECT_FALSE(m.Evaluator.Evaluating());
    m.Evaluator.Equations().Items(1)->Evaluate();
    // Exactly one entry: the handler ran once, and the evaluator reported itself busy at that
    // moment.
    EXPECT_EQ(busy, std::vector<bool>{true});
    EXPECT_FALSE(m.Evaluator.Evaluating());
}

TEST(Evaluator, HoldersOfAReferenceAreToldOnceWhenItIsDestroyed)
{
    auto* e = new TkvMathEvaluator();
    int told = 0, removedTold = 0;
    e->FreeNotification([&] { ++told; });
    // The number returned is the only handle by which this callback can be withdrawn again.
    const int removed = e->FreeNotification([&] { ++removedTold; });
    e->RemoveFreeNotification(removed);
    delete e;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(removedTold, 0);
}

TEST(Evaluator, AcceptLabelSeesTheEquationAndMayAcceptANewName)
{
    TModel m;
    std::vector<std::string> seen;
    std::vector<long double> storage(4, 7.0L);
    // On entry i is the index the registry found, or -1 for none. What the handler leaves in it is
    // the index the build goes on with.
    m.Evaluator.OnAcceptLabel = [&](TEquation* sender, const std::string& lb, TLabelType type, int32_t& i) {
        EXPECT_EQ(sender, &m.Last());
        seen.push_back(lb + ":" + std::to_string(static_cast<int>(type)) + ":" + std::to_string(i));
        if (type == ltVariable && lb == "newname") {
            m.Evaluator.Variables().Add(lb, &storage[0], nullptr);
            // Add appends, so the new variable has the last index.
            i = m.Evaluator.Variables().Count() - 1;
        }
    };
    TEquation& eq = m.Add("a: -newname + Sin(pi)");
    ASSERT_EQ(eq.Status(), scOk);
    EXPECT_EQ(TModel::Code(eq), "$newname Neg() #pi Sin() +");
    // An identifier is tried as a variable (2) before it is tried as a constant (0), so pi is
    // reported twice, first with -1 and then with its index 1. newname is accepted at the first
    // try and is not asked about again.
    EXPECT_EQ(seen, (std::vector<std::string>{"newname:2:-1", "Sin:1:3", "pi:2:-1", "pi:0:1"}));
    // Pi is rounded, so its sine is tiny but not zero. The expected value therefore computes it
    // the same way.
    EXPECT_EQ(eq.Evaluate().Real, -7.0L + std::sin(Pi));
}

TEST(Evaluator, AcceptLabelAnswerBeyondTheRegistryCountsAsNotFound)
{
    TModel m;
    // Answers every lookup with an index far past the end of any registry here. The build must
    // check the range before it uses the answer.
    m.Evaluator.OnAcceptLabel = [](TEquation*, const std::string&, TLabelType, int32_t& i) { i = 1000; };
    TEquation& eq = m.Add("a: q");
    EXPECT_EQ(eq.Status(), scIdentifierNotDefined);
}

TEST(Evaluator, HostOperatorJoinsThePrecedence)
{
    TModel m;
    m.Evaluator.Operators().Add("mod", 0, Nothing);
    // Level 0 is shared with "^", and equal levels group from the left, giving (7 mod 2)^2. Were
    // mod to bind looser, the code would read "7 2 2 ^ mod".
    EXPECT_EQ(TModel::Code(m.Add("a: 7 mod 2^2")), "7 2 mod 2 ^");
}

} // namespace kv
