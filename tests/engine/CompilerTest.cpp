/*
 * Builds equation texts and compares what the compiler leaves in the equation: status, message,
 * failure position, class digits and the code as a postfix listing. A table of texts covers the
 * grammar, each row in a new model behind three helper equations; separate tests cover what a row
 * cannot express, such as rebuilding, other syntax characters and tables changed by the host. The
 * tests build equations without evaluating them. Names are resolved during the build, so helpers,
 * variables and functions must be in the model before the text that uses them.
 */
#include "ModelFixture.h"
#include "kvMath/builtins/ComplexMath.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {

namespace {

// Earlier lines of every case: a constant-free helper model that the cases call.
TModel HelperModel()
{
    return TModel{"f(u;v): u*v-u", "k: 4", "x.y: 1"};
}

struct TCompileCase {
    const char* text;
    int32_t status;
    // Counted from 1. It may be one past the text ("a:" gives 3) or just after a name that was not
    // found ("a: j" gives 5).
    int32_t position; // only checked when status is not 0
    // Compared after a failure too, when it holds what was emitted before the stop: "a:
    // 1+(2*(3-q))" leaves "1 2 3 -", with * and + still pending.
    const char* code;
};

// GoogleTest finds this through the argument's namespace and shows the text of a failing row
// instead of the bytes of the struct.
void PrintTo(const TCompileCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CompileTable : public ::testing::TestWithParam<TCompileCase> {};

TEST_P(CompileTable, GivesStatusPositionAndCode)
{
    const TCompileCase& c = GetParam();
    TModel m = HelperModel();
    // The third helper equation is also named x.y, so the row expecting "$x.y" shows that a
    // variable is found before an equation.
    m.Evaluator.Variables().Add("x.y", &m.X, nullptr);
    TEquation& eq = m.Add(c.text);
    EXPECT_EQ(eq.Status(), c.status) << eq.Message();
    if (c.status != scOk) {
        EXPECT_EQ(eq.Position(), c.position);
    } else {
        // Comments and blanks get digits too, so a text accepted whole has as many digits as
        // characters. A failed text may have fewer, hence the check on this branch alone.
        EXPECT_EQ(eq.CharClasses().size(), std::string(c.text).size());
    }
    EXPECT_EQ(eq.Message(), StatusMessage(c.status));
    EXPECT_EQ(TModel::Code(eq), c.code);
}

// In the listings $ marks a variable, # a constant, @ a parameter, name() a function and name[] an
// equation; operators follow their operands. Thus "2 3 ^ 2 ^" means that 2^3^2 groups from the
// left, giving 64 and not 512, and "-2 2 ^" that a sign binds tighter than a power.
const TCompileCase Cases[] = {
    // Numbers
    {"a: 1e5", scOk, 0, "100000"},
    {"a: 1E5", scInvalidNumber, 5, ""},
    {"a: 2j", scOk, 0, "2j"},
    {"a: -2.5e-3j", scOk, 0, "-0.0025j"},
    {"a: .5", scOk, 0, "0.5"},
    {"a: 5.", scNumberNotTyped, 6, ""},
    {"a: 5.+1", scInvalidNumber, 6, ""},
    {"a: 1e", scNumberNotTyped, 6, ""},
    {"a: 1e+", scNumberNotTyped, 7, ""},
    {"a: 1e+x", scInvalidExponent, 7, ""},
    {"a: 2jx", scInvalidOperator, 6, ""},
    {"a: 1\t+ 2", scInvalidNumber, 5, ""},
    {"a: 1e99999", scNumberOutOfRange, 10, ""},
    {"a: 1e-99999", scOk, 0, "0"},
    // Names, comments and lookup order
    {"a: j", scIdentifierNotDefined, 5, ""},
    {"a: x.y", scOk, 0, "$x.y"},
    {"a: b{c}d", scIdentifierNotDefined, 9, ""},
    {"a: k{c}", scOk, 0, "k[]"},
    {"a: 1{one} + 2", scOk, 0, "1 2 +"},
    {"a: (1 {)} + 2)", scOk, 0, "1 2 +"},
    {"a: 1 {open comment", scOk, 0, "1"},
    {"  {only a comment}  ", scOk, 0, ""},
    {"a: PI*E", scOk, 0, "#pi #e *"},
    {"x(x): x", scOk, 0, "@x"},
    {"g(u;v): v", scOk, 0, "@v"},
    {"a: q+1", scIdentifierNotDefined, 5, ""},
    {"a: f", scNeedsParameters, 4, ""},
    {"a: k(1)", scNeedsNoParameters, 5, ""},
    {"a: zz(1)", scFunctionNotDefined, 6, ""},
    {"a: Sin (1)", scIdentifierNotDefined, 7, ""},
    // Precedence and association
    {"a: 1+2*3", scOk, 0, "1 2 3 * +"},
    {"a: 1*2+3", scOk, 0, "1 2 * 3 +"},
    {"a: 8-2-1", scOk, 0, "8 2 - 1 -"},
    {"a: 2^3^2", scOk, 0, "2 3 ^ 2 ^"},
    {"a: 1 < 2 = 1", scOk, 0, "1 2 < 1 ="},
    {"a: 1<=2 and 2<>3", scOk, 0, "1 2 <= 2 3 <> and"},
    {"a: 1 AND 0", scOk, 0, "1 0 and"},
    {"a: 1 mod 2", scOperatorNotDefined, 10, "1"},
    {"a: 1 and 2 or 3 xor 4", scOk, 0, "1 2 and 3 or 4 xor"},
    // Signs
    {"a: -2^2", scOk, 0, "-2 2 ^"},
    {"a: -x^2", scOk, 0, "$x Neg() 2 ^"},
    {"a: +x", scOk, 0, "$x"},
    {"a: 3*-2", scOk, 0, "3 -2 *"},
    {"a: 3 - -2", scOk, 0, "3 -2 -"},
    {"a: 3 -2", scOk, 0, "3 2 -"},
    {"a: - 2", scSymbolNotAllowed, 5, ""},
    {"a: --2", scSymbolNotAllowed, 5, ""},
    {"a: -(1+2)", scOk, 0, "1 2 + Neg()"},
    {"a: -Sin(x)", scOk, 0, "$x Sin() Neg()"},
    {"a: -f(1;2)", scOk, 0, "1 2 f[] Neg()"},
    // Groups and calls
    {"a: (1+2)*3", scOk, 0, "1 2 + 3 *"},
    {"f(x): 2*x+Sin(x)-1.5j", scOk, 0, "2 @x * @x Sin() + 1.5j -"},
    {"a: f(5;2)", scOk, 0, "5 2 f[]"},
    {"a: If(x>0;f(x;2);-(x))", scOk, 0, "$x 0 > $x 2 f[] $x Neg() If()"},
    {"a: 1 and(1)", scInvalidOperator, 9, "1"},
    {"a: (1)and 1", scInvalidOperator, 7, "1"},
    {"a: 2 (3)", scInvalidOperator, 6, "2"},
    {"a: 2(3)", scInvalidNumber, 5, ""},
    {"a: 1;2", scTooManyParams, 5, ""},
    {"a: Sin(1;2)", scTooManyParams, 9, ""},
    {"a: If(1;2)", scTooFewParams, 9, "1 2"},
    {"a: If(1;q)", scTooFewParams, 9, "1"},
    {"a: (1+)", scIncompleteExpression, 6, "1"},
    {"a: ( )", scIncompleteExpression, 5, ""},
    {"a: (1", scParenthesisNotClosed, 4, ""},
    {"a: ()", scEmptyBlock, 4, ""},
    {"a: ({c})", scEmptyBlock, 4, ""},
    {"a: 1+(2*(3-q))", scIdentifierNotDefined, 12, "1 2 3 -"},
    {"a: 1+ -(2", scParenthesisNotClosed, 8, "1"},
    // The head
    {"a", scIncompleteEquation, 2, ""},
    {"a:", scIncompleteEquation, 3, ""},
    {"a: ", scIncompleteEquation, 4, ""},
    {"a: 1+", scIncompleteExpression, 6, "1"},
    {"a: 1 and", scIncompleteExpression, 9, "1"},
    {"f (x): x", scColonRequired, 3, ""},
    {"f(x y): 1", scBadParameterList, 5, ""},
    {"f(): 1", scInvalidIdentifier, 3, ""},
    {"f(x;X): 1", scDuplicatedParameter, 6, ""},
    {"f(x;x", scIncompleteEquation, 6, ""},
    {"1a: 2", scInvalidIdentifier, 1, ""},
    {"a$: 2", scInvalidIdentifier, 2, ""},
    {"a: *2", scSymbolNotAllowed, 4, ""},
    {"", scOk, 0, ""},
};

// GoogleTest names the tests by row index, so a row inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Compiler, CompileTable, ::testing::ValuesIn(Cases));

// As the cases show, 0 stands for comments, 1 for symbols and blanks, 2 for names and 3 for
// numbers. In -2.5e-3j the leading sign and the j get 1, while the sign of the exponent is part of
// the number and gets 3.
struct TClassCase {
    const char* text;
    const char* classes;
};

TEST(Compiler, ClassStringHasOneDigitPerAcceptedCharacter)
{
    const TClassCase cases[] = {
        {"a: 1{one} + 2", "2113000001113"},
        {"f(x;y): x-y", "21212111212"},
        {"a: -2.5e-3j", "21113333331"},
        {"a: (1)*Sin(x)", "2111311222121"},
        {"a: 1 {x", "2113100"},
        // A failure keeps the digits of what was accepted before it.
        {"a: 1+", "21131"},
        {"a: Sin (1)", "211222"},
        {"a: (1+)", "211131"},
        {"a: 1E5", "2113"},
        {"a: (1 {)} + 2)", "21113100011131"},
    };
    for (const TClassCase& c : cases) {
        TModel m;
        EXPECT_EQ(m.Add(c.text).CharClasses(), c.classes) << c.text;
    }
}

// The failed equation keeps place 0 in the list without a name, so the good one is found at 1.
// Lookup ignores case, and the listing shows the recorded spelling, G.
TEST(Compiler, NameIsRecordedOnlyBySuccessfulBuilds)
{
    TModel m;
    TEquation& broken = m.Add("g: 1+");
    EXPECT_EQ(broken.GetName(), "");
    EXPECT_EQ(m.Evaluator.Equations().IndexOf("g"), -1);
    TEquation& ok = m.Add("G: 2");
    EXPECT_EQ(ok.GetName(), "G");
    EXPECT_EQ(m.Evaluator.Equations().IndexOf("g"), 1);
    EXPECT_EQ(TModel::Code(m.Add("h: g")), "G[]");
}

TEST(Compiler, GetNameBuildsAnUnbuiltEquation)
{
    TModel m;
    // Added through the list itself, the text stays unbuilt; asking for the name is what builds
    // it.
    TEquation* eq = m.Evaluator.Equations().Add("abc: 1");
    EXPECT_FALSE(eq->Built());
    EXPECT_EQ(eq->GetName(), "abc");
    EXPECT_TRUE(eq->Built());
}

TEST(Compiler, RebuildGivesTheSameResult)
{
    TModel m;
    for (const char* text : {"f(u;v): u*v+Sin(u)", "a: 1 + (2", "a: (1+2)*3"}) {
        TEquation& eq = m.Add(text);
        // Copied before the rebuild, which must replace these results and not append to them:
        // f(u;v) has to keep its count of parameters. The second text fails, so a failure has to
        // repeat exactly as well.
        const std::string code = TModel::Code(eq), classes = eq.CharClasses(), name = eq.Name();
        const int32_t status = eq.Status(), position = eq.Position(), locals = eq.Locals().Count();
        eq.Build();
        EXPECT_EQ(TModel::Code(eq), code);
        EXPECT_EQ(eq.CharClasses(), classes);
        EXPECT_EQ(eq.Name(), name);
        EXPECT_EQ(eq.Status(), status);
        EXPECT_EQ(eq.Position(), position);
        EXPECT_EQ(eq.Locals().Count(), locals);
    }
}

// Together the three lines fix the lookup order: parameter, variable, constant, then equation.
TEST(Compiler, ParameterHidesVariableAndVariableHidesConstant)
{
    TModel m;
    long double piVariable = 3;
    m.Evaluator.Variables().Add("pi", &piVariable, nullptr);
    EXPECT_EQ(TModel::Code(m.Add("a(x): x + pi")), "@x $pi +");
    EXPECT_EQ(TModel::Code(m.Add("e: 1")), "1");
    EXPECT_EQ(TModel::Code(m.Add("b: e")), "#e"); // the constant hides the equation named e
}

TEST(Compiler, HostSyntaxCharactersAreUsed)
{
    TModel m;
    m.Evaluator.SetDecimalPoint(',');
    m.Evaluator.SetImaginary('i');
    m.Evaluator.SetOpenParentesis('[');
    m.Evaluator.SetCloseParentesis(']');
    m.Evaluator.SetSeparator('|');
    m.Evaluator.SetOpenComment('"');
    m.Evaluator.SetCloseComment('#');
    // Comments nest: the second quote opens an inner comment, so two # are needed to return to the
    // text.
    TEquation& f = m.Add("f[a|b]: a*b \"note \"nested# #");
    EXPECT_EQ(TModel::Code(f), "@a @b *");
    // The listing keeps the point and the j whatever characters the host has set.
    EXPECT_EQ(TModel::Code(m.Add("g: f[2,5| 1,5i]")), "2.5 1.5j f[]");
}

TEST(Compiler, MissingNegFunctionIsABuildError)
{
    TModel m;
    // Place 0 holds Neg, which a minus before anything but a number literal calls. The sign of -2
    // goes into the literal, so that text still builds.
    delete m.Evaluator.Functions().Items(0);
    EXPECT_EQ(m.Add("a: -x").Status(), scFunctionNotDefined);
    EXPECT_EQ(m.Add("a: -2").Status(), scOk);
}

TComplex NoArguments() { return Complex(1.0L, 0.0L); }

// Whatever the host registers, a text that builds with status 0 is code the
// machine can run: what it cannot run is a build error at the offending place.
TEST(Compiler, HostRegistrationsThatCannotRunAreBuildErrors)
{
    TModel m;
    delete m.Evaluator.Functions().Items(0);
    // Bears the name the minus looks for, but takes two parameters where a sign supplies one; the
    // build must refuse it as if it were absent.
    m.Evaluator.Functions().Add("NEG", 2, ComplexSum);
    // None of the calls tried below can fit zero parameters: one argument is too many, and empty
    // parentheses are an empty block. Both are reported at the opening parenthesis, position 8.
    m.Evaluator.Functions().Add("Zero", 0, NoArguments);
    const struct {
        const char* text;
        int32_t status, position;
    } cases[] = {
        {"a: -x", scFunctionNotDefined, 5},
        {"a: -(1)", scFunctionNotDefined, 7},
        {"a: -2", scOk, 0},
        {"a: Zero(1)", scTooManyParams, 8},
        {"a: Zero()", scEmptyBlock, 8},
        {"a: Zero({none})", scEmptyBlock, 8},
    };
    for (const auto& c : cases) {
        TEquation& eq = m.Add(c.text);
        EXPECT_EQ(eq.Status(), c.status) << c.text;
        if (c.status != scOk) {
            EXPECT_EQ(eq.Position(), c.position) << c.text;
        }
    }
}

// A comment between the two characters of "<=" keeps them apart, and a
// comment mark is never the first character of an operator.
TEST(Compiler, TwoCharacterOperatorsAreTwoAcceptedCharacters)
{
    TModel m;
    EXPECT_EQ(TModel::Code(m.Add("a: 1<=2")), "1 2 <=");
    EXPECT_EQ(m.Add("a: 1<{c}=2").Status(), scSymbolNotAllowed);
    // Fails as an unknown operator, not as <> followed by a stray =, which would give the status
    // of the line above.
    EXPECT_EQ(m.Add("a: 1<>=2").Status(), scOperatorNotDefined);
    // Now > both closes a comment and could begin ">=". The positions expected below, 10 and 9,
    // are those of the =, so the closing mark was not joined to it.
    m.Evaluator.SetOpenComment('<');
    m.Evaluator.SetCloseComment('>');
    const struct {
        const char* text;
        int32_t position;
    } misread[] = {{"a: <note>=1", 10}, {"a: 2*<c>=3", 9}};
    for (const auto& c : misread) {
        TEquation& eq = m.Add(c.text);
        EXPECT_EQ(eq.Status(), scSymbolNotAllowed) << c.text;
        EXPECT_EQ(eq.Position(), c.position) << c.text;
    }
    EXPECT_EQ(TModel::Code(m.Add("a: 1 <note>+ 2")), "1 2 +");
}

TEST(Compiler, OperatorStackRefusesMoreThanTenPendingLevels)
{
    TModel m;
    std::string text = "a: 1";
    // Levels run from 21 down to 10, and a lower level binds tighter, so each operator must wait
    // for the next one. The text "1 q11 1 q10 1 ... q0 1" would leave twelve pending, beyond the
    // ten allowed.
    for (int level = 11; level >= 0; --level) {
        const std::string name = "q" + std::to_string(level);
        m.Evaluator.Operators().Add(name, level + 10, ComplexSum);
        text += " " + name + " 1";
    }
    TEquation& eq = m.Add(text);
    EXPECT_EQ(eq.Status(), scTooManyOperatorLevels);
    EXPECT_EQ(eq.Message(), "Too many operator levels");
}

} // namespace

} // namespace kv
