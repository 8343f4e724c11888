/*
 * Checks the tracker switches: their defaults, the "key=value" assignments that change them, and
 * the two texts made from them. Apply stores a value or throws, Get reads it, and ControlFileText
 * and Describe write the current state out. Ordinary keys are in the control file from the start,
 * while opt-in keys appear once they have been assigned.
 */
#include "common/error.h"
#include "host/switches.h"

#include <gtest/gtest.h>

using namespace votrack;

namespace {

TEST(SwitchesTest, DefaultsSuitATouchDemo)
{
    Switches s;
    EXPECT_EQ(s.Get("algoEnable"), 1);
    EXPECT_EQ(s.Get("touchTracking"), 1);
    EXPECT_EQ(s.Get("motionTracking"), 1);
    EXPECT_EQ(s.Get("saliencyTracking"), 0);
    EXPECT_EQ(s.Get("aiTracking"), 0);
}

TEST(SwitchesTest, ControlFileCarriesEveryKeyUnderAlgoControl)
{
    Switches s;
    s.Apply("aiTracking=1");
    s.Apply("touchTracking=-1");
    std::string text = s.ControlFileText();
    size_t root = text.find("<VoTrackingConfig>");
    size_t control = text.find("<AlgoControl>");
    // These must stop the test: npos + 1 wraps to 0, and the search below would then start at the
    // wrong place.
    ASSERT_NE(root, std::string::npos);
    ASSERT_NE(control, std::string::npos);
    // AlgoControl must be the root's first child element.
    EXPECT_EQ(text.find('<', root + 1), control);
    for (const char *key : Switches::kKeys) {
        // The quotes are part of the search, so a key that is the beginning of a longer one does
        // not match by accident.
        EXPECT_NE(text.find(std::string("name=\"") + key + "\""), std::string::npos) << key;
    }
    EXPECT_NE(text.find("name=\"aiTracking\" value=\"1\""), std::string::npos);
    EXPECT_NE(text.find("name=\"touchTracking\" value=\"-1\""), std::string::npos);
}

TEST(SwitchesTest, OptInKeysReachTheFileOnlyWhenSet)
{
    Switches plain;
    for (const char *key : Switches::kOptInKeys) {
        EXPECT_EQ(plain.ControlFileText().find(key), std::string::npos) << key;
        EXPECT_EQ(plain.Describe().find(key), std::string::npos) << key;
    }
    Switches keep;
    keep.Apply("keepTracking=1");
    // Being assigned is what counts, not the value: keepLowRun=0 is written out, while the
    // untouched keepHideLow stays absent.
    keep.Apply("keepLowRun=0");
    EXPECT_EQ(keep.Get("keepTracking"), 1);
    EXPECT_NE(keep.ControlFileText().find("name=\"keepTracking\" value=\"1\""), std::string::npos);
    EXPECT_NE(keep.ControlFileText().find("name=\"keepLowRun\" value=\"0\""), std::string::npos);
    EXPECT_EQ(keep.ControlFileText().find("keepHideLow"), std::string::npos);
    EXPECT_NE(keep.Describe().find(" keepTracking=1 keepLowRun=0"), std::string::npos);
}

TEST(SwitchesTest, BadAssignmentsAreUsageErrors)
{
    // Missing sign, key or value, a word or fraction for the value, wrong letter case and an
    // unknown key must all be refused.
    const char *const bad[] = {"algoEnable",     "=1",           "algoEnable=", "algoEnable=on",
                               "algoEnable=1.5", "AlgoEnable=1", "foo=1"};
    for (const char *assignment : bad) {
        Switches s;
        EXPECT_THROW(s.Apply(assignment), UsageError) << assignment;
    }
}

} // namespace
