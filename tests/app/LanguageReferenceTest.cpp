/*
 * Holds the generated language reference against the evaluator's registries and against the copy
 * kept in the docs folder. The registries of a freshly bound model supply the names to look for,
 * so a newly registered name without a description fails here.
 */
#include "app/document/BoundModel.h"
#include "app/document/LanguageReference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kv {

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are for an exact comparison. A file that cannot be
    // opened gives an empty string, which then shows up as a difference.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name the application's evaluator knows has a meaning, and the
// reference shows each as code in its table row.
TEST(LanguageReference, DescribesEveryRegisteredName)
{
    EXPECT_EQ(UndescribedNames(), std::vector<std::string>());
    const std::string reference = LanguageReference();
    TBoundModel model;
    const TkvMathEvaluator& evaluator = model.Evaluator;
    std::vector<std::string> names;
    for (int i = 0; i < evaluator.Operators().Count(); ++i)
        names.push_back(evaluator.Operators().Items(i)->Name());
    // The parenthesis ties the name to a call form such as Sin(x).
    for (int i = 0; i < evaluator.Functions().Count(); ++i)
        names.push_back(evaluator.Functions().Items(i)->Name() + "(");
    for (int i = 0; i < evaluator.Constants().Count(); ++i)
        names.push_back(evaluator.Constants().Items(i)->Name());
    for (int i = 0; i < evaluator.Variables().Count(); ++i)
        names.push_back(evaluator.Variables().Items(i)->Name());
    // Makes sure the registries were really filled, as the loop below would pass on an empty list.
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names)
        EXPECT_NE(reference.find("| `` " + name), std::string::npos) << name;
}

// The table follows the registry: levels as registered, in registry order.
TEST(LanguageReference, OperatorRowsCarryTheirLevels)
{
    const std::string reference = LanguageReference();
    for (const char* row : {"| 0 | `` ^ `` |", "| 1 | `` \\ `` |", "| 2 | `` - `` |", "| 3 | `` <> `` |",
                            "| 4 | `` xor `` |", "| `` If(a; b; c) `` |", "| `` Sin(x) `` |"})
        EXPECT_NE(reference.find(row), std::string::npos) << row;
    // Level 0 comes before level 1, so the power operator's row precedes the product's.
    EXPECT_LT(reference.find("`` ^ ``"), reference.find("`` * ``"));
}

TEST(LanguageReference, DocsFileIsTheGeneratedText)
{
    // The macro is a string literal joined to the path at compile time.
    EXPECT_EQ(ReadFile(KV_SOURCE_DIR "/docs/language.md"), LanguageReference())
        << "regenerate it: cmake --build <build> --target language-doc";
}

} // namespace

} // namespace kv
