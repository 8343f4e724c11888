/*
 * Pins how one comma-separated line becomes a list of distinct codes, and how sequences are then
 * indexed by code.
 */
#include "dataset/attributes.h"

#include "common/error.h"

#include <gtest/gtest.h>

namespace votrack {
namespace {

TEST(Attributes, CodesAreTrimmedOnceEachInTheirOrder)
{
    EXPECT_EQ(ParseAttributes("SV, OCC,FM\n", "a.txt"), (std::vector<std::string>{"SV", "OCC", "FM"}));
    // Empty fields and the repeated IV vanish, and first appearance sets the order.
    EXPECT_EQ(ParseAttributes("IV,,IV,SV,\r\n", "a.txt"), (std::vector<std::string>{"IV", "SV"}));
    EXPECT_TRUE(ParseAttributes("\n", "a.txt").empty());
    EXPECT_THROW(ParseAttributes("SV,O/C", "a.txt"), Error); // would become part of a file name
}

TEST(Attributes, SequencesAreGroupedUnderEveryCodeTheyHave)
{
    const auto groups = GroupByAttribute({{"SV", "OCC"}, {}, {"OCC", "FM"}, {"SV"}});
    // Values are positions in the input; sequence 1 has no codes, so no group lists it.
    const std::map<std::string, std::vector<size_t>> expected{{"FM", {2}}, {"OCC", {0, 2}}, {"SV", {0, 3}}};
    EXPECT_EQ(groups, expected);
    EXPECT_TRUE(GroupByAttribute({{}, {}}).empty());
}

} // namespace
} // namespace votrack
