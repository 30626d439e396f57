// The fourteen chart values: per-kind percentages and the pooled overall ones.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/results/results.h"
#include "core/chance/statistics.h"

using namespace velarin;

namespace {

// One cell of a sparse table: a case lists just the counts it cares about, and TableOf leaves the
// other slots at zero.
struct TSlotValue {
    int Kind;
    TResultField Field;
    std::int32_t Value;
};

// Slot turns each kind and field pair into an index. Values are assigned, not added, so a pair
// listed twice would keep the later one.
TResultsTable TableOf(const std::vector<TSlotValue>& values)
{
    // The empty braces zero every slot; the cases rely on that for the counts they leave out.
    TResultsTable t{};
    for (const auto& v : values)
        t[Slot(v.Kind, v.Field)] = v.Value;
    return t;
}

// Copied into a vector so that one comparison with a case's list checks both the length and each
// element.
std::vector<double> Values(const TCategoryValues& values)
{
    return {values.begin(), values.end()};
}

} // namespace

TEST(Statistics, ValuesPerKindAndPooledOverall)
{
    struct TCase {
        const char* Name;
        std::vector<TSlotValue> Slots;
        // Seven values each: indexes 0 to 5 are the kinds, index 6 is the pooled value. Last comes
        // from the last-run counts, Average from the totals. Near the limit, kind 2 has 1073741823
        // of 2147483647, just under 50, so 49; pooled with kind 1 it is 3221225470 of 4294967294,
        // just under 75, so 74.
        std::vector<double> Last, Average;
    };
    const TCase cases[] = {
        {"no results", {}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"only digits 7 of 10",
         {{3, LastHits, 7}, {3, LastCards, 10}, {3, TotalHits, 7}, {3, TotalCards, 10}},
         {0, 0, 0, 70, 0, 0, 70},
         {0, 0, 0, 70, 0, 0, 70}},
        {"overall pools counts: 2 of 4 is 50, not the mean 66",
         {{0, LastHits, 1}, {0, LastCards, 3}, {2, LastHits, 1}, {2, LastCards, 1}},
         {33, 0, 100, 0, 0, 0, 50},
         {0, 0, 0, 0, 0, 0, 0}},
        {"no last cards but totals: last 0, average kept",
         {{4, LastHits, 5}, {4, TotalHits, 3}, {4, TotalCards, 4}},
         {0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 75, 0, 75}},
        // Only the kinds with cards are pooled: counting the 5 hits would make
        // the overall bars 6 of 3, 200 %, against the tip's 1 of 3.
        {"hits without cards stay out of both pools",
         {{0, LastHits, 5}, {0, TotalHits, 5}, {2, LastHits, 1}, {2, LastCards, 3}, {2, TotalHits, 1},
          {2, TotalCards, 3}},
         {0, 0, 33, 0, 0, 0, 33},
         {0, 0, 33, 0, 0, 0, 33}},
        {"2 of 3 truncates to 66",
         {{5, LastHits, 2}, {5, LastCards, 3}, {5, TotalHits, 2}, {5, TotalCards, 3}},
         {0, 0, 0, 0, 0, 66, 66},
         {0, 0, 0, 0, 0, 66, 66}},
        {"totals near the 32-bit limit keep a true percentage",
         {{1, TotalHits, INT32_MAX}, {1, TotalCards, INT32_MAX}, {2, TotalHits, INT32_MAX / 2},
          {2, TotalCards, INT32_MAX}},
         {0, 0, 0, 0, 0, 0, 0},
         {0, 100, 49, 0, 0, 0, 74}},
        {"every kind at the limit pools without overflow",
         [] {
             // Over six kinds each pooled sum is 6 * 2147483647 = 12884901882, which no 32-bit sum
             // could hold.
             std::vector<TSlotValue> v;
             for (int k = 0; k < ExerciseKindCount; ++k)
                 for (TResultField f : {LastHits, LastCards, TotalHits, TotalCards})
                     v.push_back({k, f, INT32_MAX});
             return v;
         }(),
         {100, 100, 100, 100, 100, 100, 100},
         {100, 100, 100, 100, 100, 100, 100}},
        {"hand-edited negatives truncate toward zero",
         {{0, LastHits, -1}, {0, LastCards, 3}, {0, TotalHits, 1}, {0, TotalCards, -3}},
         {-33, 0, 0, 0, 0, 0, -33},
         {-33, 0, 0, 0, 0, 0, -33}},
        {"pooled cards summing to zero give 0, not a division by zero",
         {{0, LastHits, 1}, {0, LastCards, 5}, {1, LastHits, 1}, {1, LastCards, -5}},
         {20, -20, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStatistics s = ComputeStatistics(TableOf(c.Slots));
        // Exact comparison of doubles works here because the percentages are truncated to whole
        // numbers: 1 of 3 is 33, not 33.33.
        EXPECT_EQ(Values(s.Last), c.Last);
        EXPECT_EQ(Values(s.Average), c.Average);
    }
}
