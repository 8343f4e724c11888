/*
 * Pins down which sweep options are accepted, what a rejected one reports, and how several sweeps
 * multiply into settings, without running an evaluation. Two tests drive ParseSweep from tables of
 * option strings. The last builds SweepKey values by hand, so SweepSettings is checked apart from
 * the parser, and reads the order back through SettingText.
 */
#include "tune/tune_sweep.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace votrack {
namespace {

TEST(TuneSweepTest, ValuesFromAToBByStep)
{
    const struct {
        const char *option;
        std::vector<int> values;
    } cases[] = {
        {"multiScale=0:1:1", {0, 1}},          {"multiScale=10:40:10", {10, 20, 30, 40}},
        {"multiScale=10:35:10", {10, 20, 30}}, // B need not be reached
        {"multiScale=-2:2:2", {-2, 0, 2}},     {"multiScale=5:5:3", {5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        const SweepKey sweep = ParseSweep(c.option);
        EXPECT_EQ(sweep.key, "multiScale");
        EXPECT_EQ(sweep.values, c.values);
    }
}

TEST(TuneSweepTest, MisuseIsAUsageErrorNamingIt)
{
    // Each message is a fragment searched for in what(), so the rest of the wording may change.
    // 0:1000:1 is well formed but would give 1001 values.
    const struct {
        const char *option;
        const char *message;
    } cases[] = {
        {"multiScale", "--sweep expects KEY=A:B:STEP"},       {"=0:1:1", "--sweep expects KEY=A:B:STEP"},
        {"multiScale=0:1", "--sweep expects KEY=A:B:STEP"},   {"multiScale=1:0:1", "--sweep expects KEY=A:B:STEP"},
        {"multiScale=0:1:0", "--sweep expects KEY=A:B:STEP"}, {"multiScale=0:1:0.5", "--sweep expects KEY=A:B:STEP"},
        {"multiScale=0:1000:1", "more than 200 values"},      {"noSuchKey=0:1:1", "unknown switch 'noSuchKey'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        try {
            ParseSweep(c.option);
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(TuneSweepTest, EveryCombinationTheFirstKeySlowest)
{
    const std::vector<Setting> settings =
        SweepSettings({SweepKey{"multiScale", {0, 1}}, SweepKey{"aiTracking", {0, 1, 2}}});
    // Fatal on purpose: the indexing below needs all six settings.
    ASSERT_EQ(settings.size(), 6u);
    EXPECT_EQ(SettingText(settings[0]), "multiScale=0 aiTracking=0");
    EXPECT_EQ(SettingText(settings[2]), "multiScale=0 aiTracking=2");
    EXPECT_EQ(SettingText(settings[3]), "multiScale=1 aiTracking=0");

    EXPECT_THROW(SweepSettings({SweepKey{"multiScale", {0}}, SweepKey{"multiScale", {1}}}), UsageError);
    // Each key fits the limit alone, but 20 * 11 = 220 combinations exceed 200. The repeated zeros
    // show that values are counted, not distinct ones.
    const SweepKey wide{"multiScale", std::vector<int>(20, 0)};
    EXPECT_THROW(SweepSettings({wide, SweepKey{"aiTracking", std::vector<int>(11, 0)}}), UsageError);
}

} // namespace
} // namespace votrack
