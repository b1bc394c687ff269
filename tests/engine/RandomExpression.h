#pragma once

// Random equation texts for the differential tests: expressions to a depth
// over the words of a vocabulary, with negation, functions, If, binary
// operators and, where the model has them, calls of the helper g (no
// parameters) and f(p;q) (two parameters).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kv {

struct TVocabulary {
    std::vector<const char*> Leaves;
    std::vector<const char*> Functions; // of one argument
    std::vector<const char*> Operators;
    const char* Parameters[2]; // f's, the leaves of its own text beside the others
    const char* HelperLeaf;    // in g's own text, where e's has g
};

class TRandomExpression {
public:
    TRandomExpression(uint32_t seed, TVocabulary words) : FRandom(seed), FWords(std::move(words)) {}

    // In g's text, in e's (with the calls of g and f), in f's own.
    enum TScope { Helper, Calls, Parameters };

    std::string Next(int depth, TScope scope)
    {
        if (depth == 0 || Pick(4) == 0)
            return Leaf(scope);
        switch (Pick(scope == Calls ? 7 : 6)) {
        case 0:
            return "(-" + Next(depth - 1, scope) + ")";
        case 1:
            return Word(FWords.Functions) + "(" + Next(depth - 1, scope) + ")";
        case 2:
            return "If(" + Next(depth - 1, scope) + ";" + Next(depth - 1, scope) + ";" + Next(depth - 1, scope) + ")";
        case 6:
            return "f(" + Next(depth - 1, scope) + ";" + Next(depth - 1, scope) + ")";
        default:
            return "(" + Next(depth - 1, scope) + " " + Word(FWords.Operators) + " " + Next(depth - 1, scope) + ")";
        }
    }

private:
    int Pick(std::size_t n) { return static_cast<int>(FRandom() % static_cast<uint32_t>(n)); }

    std::string Word(const std::vector<const char*>& words) { return words[static_cast<std::size_t>(Pick(words.size()))]; }

    std::string Leaf(TScope scope)
    {
        const int pick = Pick(FWords.Leaves.size() + 2);
        if (pick >= static_cast<int>(FWords.Leaves.size()))
            return scope == Parameters ? FWords.Parameters[pick % 2 ? 0 : 1] : scope == Calls ? "g" : FWords.HelperLeaf;
        return FWords.Leaves[static_cast<std::size_t>(pick)];
    }

    std::mt19937 FRandom;
    TVocabulary FWords;
};

} // namespace kv
