// The refusal of a model too large to build: by the estimate of what its
// build takes, against half of the machine's memory, before any of it is kept.
#include "app/document/ModelMemory.h"
#include "kvMath/core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {

namespace {

std::string RefusalOf(uint64_t bytes, uint64_t lines)
{
    try {
        RefuseOversizedModel(bytes, lines);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "accepted";
}

TEST(ModelMemory, ModelsWhoseBuildWouldTakeMoreThanHalfTheMemoryAreRefused)
{
    const uint64_t limit = ModelMemoryLimit();
    ASSERT_GT(limit, 0u);
    const uint64_t bytes = (limit - BuildBytesPerLine) / BuildBytesPerTextByte; // the most one line may hold
    EXPECT_EQ(RefusalOf(bytes, 1), "accepted");
    EXPECT_EQ(RefusalOf(1'000'000, 10'000), "accepted");
    const std::string refused = RefusalOf(bytes + 1, 1);
    EXPECT_EQ(refused.rfind("The model is too large: building it would take about ", 0), 0u) << refused;
    EXPECT_NE(refused.find("more than half of this computer's"), std::string::npos) << refused;
    // Lines cost besides their text.
    EXPECT_NE(RefusalOf(0, limit / BuildBytesPerLine + 1), "accepted");
}

TEST(ModelMemory, LinesAreCountedAsTheFileIsSplit)
{
    EXPECT_EQ(LineCount(""), 0u);
    EXPECT_EQ(LineCount("a: 1"), 1u);
    EXPECT_EQ(LineCount("a: 1\n"), 1u);
    EXPECT_EQ(LineCount("a: 1\nb: 2"), 2u);
    EXPECT_EQ(LineCount("\n\n"), 2u);
}

} // namespace

} // namespace kv
