#include "app/document/BoundModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace kv {

namespace {

// The values of a libFuzzer dictionary (NAME="VALUE" lines; \\ and \" escaped).
std::set<std::string> DictionaryValues(const std::string& path)
{
    std::ifstream in(path);
    std::set<std::string> values;
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('"');
        if (line.starts_with('#') || open == std::string::npos)
            continue;
        std::string value;
        for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i)
            value += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
        values.insert(value);
    }
    return values;
}

template <class TList>
void ExpectEveryName(const TList& list, const std::set<std::string>& dictionary)
{
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_TRUE(dictionary.contains(list.Items(i)->Name())) << list.Items(i)->Name();
}

// The fuzzers reach a name of the language sooner from their dictionary: it
// holds every operator, function, constant and variable of the application's
// evaluator, so that a new built-in is fuzzed as the others are.
TEST(FuzzDictionary, HoldsEveryNameOfTheApplicationsEvaluator)
{
    const std::set<std::string> dictionary = DictionaryValues(KV_SOURCE_DIR "/fuzz/kvmath.dict");
    ASSERT_TRUE(dictionary.contains("\\")) << "the dictionary read, its escapes undone";
    TBoundModel model;
    ExpectEveryName(model.Evaluator.Operators(), dictionary);
    ExpectEveryName(model.Evaluator.Functions(), dictionary);
    ExpectEveryName(model.Evaluator.Constants(), dictionary);
    ExpectEveryName(model.Evaluator.Variables(), dictionary);
}

} // namespace

} // namespace kv
