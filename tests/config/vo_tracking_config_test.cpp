/*
 * Checks how a VoTrackingConfig comes out of its control file by writing real XML into the running
 * test's directory, loading it and comparing both the getters and the log. The fixture points the
 * device directory at that test directory, and its Load helper turns a text into a loaded config.
 * The tests go from single values, through whole files and the keep settings, to files refused as
 * a whole, which leave the algorithm off and draw a warning. The last two check the label tables.
 * A LogCapture has to be alive before the load, since the lines it counts are logged during it.
 */
#include "config/vo_tracking_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device_dir.h"
#include "support/control_file.h"
#include "support/log_capture.h"
#include "support/test_dir.h"

using TestSupport::LogCapture;
namespace Tracking {
namespace {

// Gives each test its own directory, so that a control file written by one is not read by another.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::SetDeviceDir(CurrentTestDir().c_str()); }
    void TearDown() override
    {
        // The file goes first, while the directory is still this test's, and then the device
        // directory is reset so that it does not carry over into the next test.
        RemoveControlFile(CurrentTestDir());
        Platform::SetDeviceDir(nullptr);
    }

    // Each call overwrites the control file and loads it into a fresh config, so nothing from an
    // earlier Load in the same test can show up in the result. The config comes back by value and
    // stays usable after the file has been replaced or removed.
    VoTrackingConfig Load(const std::string &text)
    {
        WriteControlFile(CurrentTestDir(), text);
        VoTrackingConfig config;
        config.LoadConfigParameters();
        return config;
    }
};

// When error is set, expected is 0 because the switch keeps its default, not because 0 was read.
struct ValueCase {
    const char *value;
    int expected;
    bool error;
};

TEST_F(ConfigFileTest, ValuesAreReadAsLeadingDecimalIntegers)
{
    // Leading blanks and a sign are accepted and reading stops at the first other character, so
    // "1abc" gives 1, while a text with no leading number is an error. 4294967297 is 2^32 + 1 and
    // would turn into 1 if it were cut to 32 bits. The long run of zeros ending in 1 shows that
    // the value decides, not the number of digits.
    const ValueCase cases[] = {
        {"1", 1, false},
        {" 1", 1, false},
        {"1abc", 1, false},
        {"-1", -1, false},
        {"+7", 7, false},
        {"abc", 0, true},
        {"", 0, true},
        // Outside the int32 range a number is as unreadable as letters.
        {"2147483647", 2147483647, false},
        {"-2147483648", INT32_MIN, false},
        {"  +2147483647x", 2147483647, false},
        {"2147483648", 0, true},
        {"-2147483649", 0, true},
        {"99999999999999999999", 0, true},
        {"-99999999999999999999", 0, true},
        {"4294967297", 0, true},
        {"000000000000000000001", 1, false},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        // algoEnable stands beside the value under test so that the last check can show that an
        // unreadable item spoils only itself.
        VoTrackingConfig config = Load(ControlFileText({{"algoEnable", "1"}, {"motionTracking", c.value}}));
        EXPECT_EQ(config.GetMotionTrackingEnable(), c.expected);
        EXPECT_EQ(log.Count(Platform::LogLevel::Error, "setXmlCtrlConfig error"), c.error ? 1u : 0u);
        EXPECT_EQ(config.GetTrackingAlgoEnable(), 1);
    }
}

TEST_F(ConfigFileTest, EverySwitchIsReadAndLogged)
{
    LogCapture log;
    // Different numbers make a getter that returns a neighbour's switch visible. "AlgoEnable"
    // comes after "algoEnable" with the value 9: if names were compared without regard to case,
    // the later one would win and the first getter would return 9.
    VoTrackingConfig config = Load(ControlFileText({{"algoEnable", "1"},
                                                    {"multiScale", "2"},
                                                    {"moonTracking", "3"},
                                                    {"touchTracking", "4"},
                                                    {"saliencyTracking", "5"},
                                                    {"motionTracking", "6"},
                                                    {"aiTracking", "1"},
                                                    {"AlgoEnable", "9"},
                                                    {"unknown", "9"}}));
    EXPECT_EQ(config.GetTrackingAlgoEnable(), 1);
    EXPECT_EQ(config.GetMultiScale(), 2);
    EXPECT_EQ(config.GetMoonTracking(), 3);
    EXPECT_EQ(config.GetTouchTrackingEnable(), 4);
    EXPECT_EQ(config.GetSaliencyTrackingEnable(), 5);
    EXPECT_EQ(config.GetMotionTrackingEnable(), 6);
    EXPECT_TRUE(config.IsAiTracking());
    EXPECT_EQ(log.Count(Platform::LogLevel::Info,
                        "algoEnable:1, multiScale:2, moonTracking:3, touchTracking:4, saliencyTracking:5, "
                        "motionTracking:6, aiTracking:1"),
              1u);
}

TEST_F(ConfigFileTest, KeepElementsAreReadAndLoggedOnlyWithTheSwitch)
{
    const ControlItems elements = {{"keepPaddingPercent", "120"},  {"keepWindowPercent", "40"},
                                   {"keepSquareArea", "0"},        {"keepLowPercent", "30"},
                                   {"keepLowFloorMilli", "100"},   {"keepLowRun", "12"},
                                   {"keepHideLow", "0"},           {"keepFreezeLow", "0"},
                                   {"keepColourMilli", "700"},     {"keepColourMergePercent", "35"},
                                   {"keepColourConfidence", "1"},  {"keepLookMilli", "90"},
                                   {"keepLookFindMilli", "250"},   {"keepScaleWeightMilli", "990"},
                                   {"keepScaleStepMilli", "1050"}, {"keepScaleLevels", "2"},
                                   {"keepLearnRateMilli", "20"},   {"keepKernelSigmaMilli", "500"},
                                   {"keepMinWindowPixels", "64"}};
    // The three rounds are a file without the switch, one with it at 0 and one with it at 1. The
    // elements must be read in all three, but logged only in the last.
    for (const char *keep : {"", "0", "1"}) {
        SCOPED_TRACE(keep);
        ControlItems items = elements;
        items.insert(items.begin(), {"algoEnable", "1"});
        // For an empty keep the item is left out altogether, rather than written with an empty
        // value.
        if (*keep != '\0') {
            items.emplace_back("keepTracking", keep);
        }
        LogCapture log;
        VoTrackingConfig config = Load(ControlFileText(items));
        const KeepTrackingSettings &k = config.GetKeepTracking();
        EXPECT_EQ(config.IsKeepTracking(), std::string(keep) == "1");
        EXPECT_EQ(k.paddingPercent, 120);
        EXPECT_EQ(k.windowPercent, 40);
        EXPECT_EQ(k.squareArea, 0);
        EXPECT_EQ(k.lowPercent, 30);
        EXPECT_EQ(k.lowFloorMilli, 100);
        EXPECT_EQ(k.lowRun, 12);
        EXPECT_EQ(k.hideLow, 0);
        EXPECT_EQ(k.freezeLow, 0);
        EXPECT_EQ(k.colourMilli, 700);
        EXPECT_EQ(k.colourMergePercent, 35);
        EXPECT_EQ(k.colourConfidence, 1);
        EXPECT_EQ(k.lookMilli, 90);
        EXPECT_EQ(k.lookFindMilli, 250);
        EXPECT_EQ(k.scaleWeightMilli, 990);
        EXPECT_EQ(k.scaleStepMilli, 1050);
        EXPECT_EQ(k.scaleLevels, 2);
        EXPECT_EQ(k.learnRateMilli, 20);
        EXPECT_EQ(k.kernelSigmaMilli, 500);
        EXPECT_EQ(k.minWindowPixels, 64);
        const std::string line =
            std::string("keepTracking:") + keep +
            ", keepPaddingPercent:120, keepWindowPercent:40, keepSquareArea:0, keepLowPercent:30, "
            "keepLowFloorMilli:100, keepLowRun:12, keepHideLow:0, keepFreezeLow:0, keepColourMilli:700, "
            "keepColourMergePercent:35, keepColourConfidence:1, keepLookMilli:90, keepLookFindMilli:250, "
            "keepScaleWeightMilli:990, keepScaleStepMilli:1050, keepScaleLevels:2, keepLearnRateMilli:20, "
            "keepKernelSigmaMilli:500, keepMinWindowPixels:64";
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, line), std::string(keep) == "1" ? 1u : 0u);
        // Looks for the bare prefix, so a keep line with other values or at another level is
        // caught too, which the exact count above would miss.
        EXPECT_EQ(log.ContainsSubstring("keepTracking:"), std::string(keep) == "1")
            << "a file without the switch logs what it logged before";
    }
}

TEST_F(ConfigFileTest, KeepTrackingAloneHasTheChosenValues)
{
    VoTrackingConfig config = Load(ControlFileText({{"algoEnable", "1"}, {"keepTracking", "1"}}));
    ASSERT_TRUE(config.IsKeepTracking());
    // Compared with a default-constructed settings object instead of literals, so the defaults can
    // be retuned without touching this test. Three fields stand for the rest.
    const KeepTrackingSettings chosen;
    const KeepTrackingSettings &k = config.GetKeepTracking();
    EXPECT_EQ(k.paddingPercent, chosen.paddingPercent);
    EXPECT_EQ(k.lowRun, chosen.lowRun);
    EXPECT_EQ(k.lowFloorMilli, chosen.lowFloorMilli);
}

// -1 and 2 are readable and not zero, yet they do not switch it on. algoEnable is absent
// throughout, so the answer does not depend on it.
TEST_F(ConfigFileTest, AiTrackingNeedsExactlyOne)
{
    EXPECT_FALSE(Load(ControlFileText({{"aiTracking", "-1"}})).IsAiTracking());
    EXPECT_FALSE(Load(ControlFileText({{"aiTracking", "2"}})).IsAiTracking());
    EXPECT_TRUE(Load(ControlFileText({{"aiTracking", "1"}})).IsAiTracking());
}

TEST_F(ConfigFileTest, LastReadableDuplicateWins)
{
    // Both orders are tried, so neither "the first wins" nor "1 wins" would pass. In the third
    // line "x" is unreadable and the earlier 1 stays.
    EXPECT_EQ(Load(ControlFileText({{"algoEnable", "1"}, {"algoEnable", "0"}})).GetTrackingAlgoEnable(), 0);
    EXPECT_EQ(Load(ControlFileText({{"algoEnable", "0"}, {"algoEnable", "1"}})).GetTrackingAlgoEnable(), 1);
    EXPECT_EQ(Load(ControlFileText({{"algoEnable", "1"}, {"algoEnable", "x"}})).GetTrackingAlgoEnable(), 1);
    // An out-of-range number must neither switch the algorithm on nor off.
    EXPECT_EQ(Load(ControlFileText({{"algoEnable", "99999999999999999999"}})).GetTrackingAlgoEnable(), 0);
    // Starts from 1 because a kept value could not be told from the default 0 otherwise.
    EXPECT_EQ(
        Load(ControlFileText({{"algoEnable", "1"}, {"algoEnable", "-99999999999999999999"}})).GetTrackingAlgoEnable(),
        1);
}

TEST_F(ConfigFileTest, ItemsWithoutBothAttributesAreSkippedAndItemNamesIgnored)
{
    // The name without a value is followed directly by a value without a name: a reader that
    // carried the name over would set motionTracking to 1. The good item comes last, which shows
    // that skipping does not end the reading.
    VoTrackingConfig config = Load("<VoTrackingConfig><AlgoControl>"
                                   "<a name=\"motionTracking\"/>"
                                   "<b value=\"1\"/>"
                                   "<whatever name=\"algoEnable\" value=\"1\"/>"
                                   "</AlgoControl></VoTrackingConfig>");
    EXPECT_EQ(config.GetTrackingAlgoEnable(), 1);
    EXPECT_EQ(config.GetMotionTrackingEnable(), 0);
}

// A well-formed file that never mentions algoEnable is not a fault: the switch just keeps its
// default 0, the other items still count, and the warning is kept for files that are refused.
TEST_F(ConfigFileTest, MissingAlgoEnableLeavesTheAlgorithmOffWithoutTheWarning)
{
    LogCapture log;
    VoTrackingConfig config = Load(ControlFileText({{"motionTracking", "1"}}));
    EXPECT_EQ(config.GetTrackingAlgoEnable(), 0);
    EXPECT_EQ(config.GetMotionTrackingEnable(), 1);
    EXPECT_FALSE(log.Contains(Platform::LogLevel::Warn, "load xml fail, ALGO DISABLED!"));
}

// A refused file leaves two traces: a line at its own level from the step that failed, and the
// common warning with the fault. The text is a std::string because one case contains a zero byte.
struct RejectedFile {
    const char *what;
    std::string text;
    Platform::LogLevel level;
    const char *message;
    const char *fault; // as the warning words it
};

// The warning names the file it tried and what was wrong with it.
std::string DisabledLine(const char *fault)
{
    return "load xml fail, ALGO DISABLED! control file " + CurrentTestDir() + "/VoTrackingConfig.xml " + fault;
}

// The first wording is for text the parser refuses, the second for XML that parses but lacks the
// expected root, child or items.
constexpr const char *kNotXml = "is not a well-formed XML document";
constexpr const char *kNotLaidOut = "is not laid out as a control file";

TEST_F(ConfigFileTest, StructuralFaultsDisableTheAlgorithm)
{
    // Both switches are on in these items, so reading 0 from a case that includes them proves that
    // nothing was taken from the refused file.
    const std::string items = "<AlgoControl><i name=\"algoEnable\" value=\"1\"/><i name=\"motionTracking\" "
                              "value=\"1\"/></AlgoControl>";
    // The cases follow the nesting from the outside in: parsing, root element, root name, first
    // child, its name, its items. The binary text needs its explicit length of 8, since it begins
    // with a zero byte and would otherwise be empty. "VoTracking" is a mere beginning of the
    // expected root name and is refused, and AlgoControl is accepted only as the first child.
    const RejectedFile cases[] = {
        {"empty", "", Platform::LogLevel::Info, "LoadXmlConfig err ", kNotXml},
        {"malformed", "<VoTrackingConfig><AlgoControl>", Platform::LogLevel::Info, "LoadXmlConfig err ", kNotXml},
        {"binary", std::string("\x00\xff\x13\x37\x89PNG", 8), Platform::LogLevel::Info, "LoadXmlConfig err ", kNotXml},
        {"no element", "<?xml version=\"1.0\"?><!-- nothing -->", Platform::LogLevel::Error,
         "get rootElement fail err ", kNotLaidOut},
        {"shorter root", "<VoTracking>" + items + "</VoTracking>", Platform::LogLevel::Error,
         "strncmp VoTrackingConfig fail", kNotLaidOut},
        {"other root", "<Config>" + items + "</Config>", Platform::LogLevel::Error, "strncmp VoTrackingConfig fail",
         kNotLaidOut},
        {"no child", "<VoTrackingConfig></VoTrackingConfig>", Platform::LogLevel::Error, "algoControlElement fail",
         kNotLaidOut},
        {"AlgoControl second", "<VoTrackingConfig><Other/>" + items + "</VoTrackingConfig>", Platform::LogLevel::Error,
         "strncmp algoControlElement->Value() fail", kNotLaidOut},
        {"empty AlgoControl", "<VoTrackingConfig><AlgoControl/></VoTrackingConfig>", Platform::LogLevel::Error,
         "algoControlElement->FirstChildElement fail", kNotLaidOut},
    };
    for (const RejectedFile &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        VoTrackingConfig config = Load(c.text);
        EXPECT_EQ(config.GetTrackingAlgoEnable(), 0);
        EXPECT_EQ(config.GetMotionTrackingEnable(), 0);
        EXPECT_EQ(log.Count(c.level, c.message), 1u);
        EXPECT_EQ(log.Count(Platform::LogLevel::Warn, DisabledLine(c.fault)), 1u);
        EXPECT_FALSE(config.ControlFileRead());
    }
}

// The counterpart of the "shorter root" case: only the beginning of the root and child names has
// to match, so a suffix such as "V2" or "List" does no harm.
TEST_F(ConfigFileTest, LongerNamesBeginningWithTheExpectedOnesAreAccepted)
{
    VoTrackingConfig config = Load("<VoTrackingConfigV2><AlgoControlList><i name=\"algoEnable\" value=\"1\"/>"
                                   "</AlgoControlList></VoTrackingConfigV2>");
    EXPECT_EQ(config.GetTrackingAlgoEnable(), 1);
}

TEST_F(ConfigFileTest, MissingAndOversizedFilesDisableTheAlgorithm)
{
    {
        // Each half has its own block and its own capture, so a count of 1 cannot include the line
        // logged by the other half.
        LogCapture log;
        RemoveControlFile(CurrentTestDir());
        VoTrackingConfig config;
        config.LoadConfigParameters();
        EXPECT_EQ(config.GetTrackingAlgoEnable(), 0);
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, "LoadXmlConfig err "), 1u);
        EXPECT_EQ(log.Count(Platform::LogLevel::Warn, DisabledLine("does not exist")), 1u);
    }
    {
        LogCapture log;
        std::string huge = ControlFileText({{"algoEnable", "1"}});
        // Appends 4 << 20 = 4194304 blanks to a valid document. White space after the root is
        // legal XML, so the size is the only reason left to refuse it.
        huge += std::string(4u << 20, ' ');
        VoTrackingConfig config = Load(huge);
        EXPECT_EQ(config.GetTrackingAlgoEnable(), 0);
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, "LoadXmlConfig err "), 1u);
        EXPECT_EQ(log.Count(Platform::LogLevel::Warn, DisabledLine("is too large")), 1u);
    }
}

TEST_F(ConfigFileTest, EntitiesAreProcessed)
{
    // &#69; is "E" and &#49; is "1", so the item reads algoEnable = 1 once the references are
    // resolved, in names and values alike.
    VoTrackingConfig config =
        Load("<VoTrackingConfig><AlgoControl><i name=\"algo&#69;nable\" value=\"&#49;\"/></AlgoControl>"
             "</VoTrackingConfig>");
    EXPECT_EQ(config.GetTrackingAlgoEnable(), 1);
}

TEST(ConfigTableTest, SmartZoomLabelTable)
{
    // No control file can be found here, so the table's answers cannot come from one. The
    // directory is reset right after the load because this test has no fixture to do it.
    Platform::SetDeviceDir("/nonexistent-votracking-dir");
    VoTrackingConfig config;
    config.LoadConfigParameters();
    Platform::SetDeviceDir(nullptr);
    struct Case {
        int mode;
        int label;
        bool expected;
    };
    // The answer depends on the pair, not on the label alone: label 8 is refused in mode 1 but
    // accepted in mode 5. Label 40 is refused in both modes it is tried with.
    const Case cases[] = {
        {0, 0, true}, {0, 29, true}, {1, 7, true},  {1, 8, false},  {1, 10, true},  {5, 8, true},
        {2, 1, true}, {2, 21, true}, {2, 2, false}, {2, 40, false}, {1, 40, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(config.GetSmartZoomOdEnable(c.mode, c.label), c.expected) << c.mode << "/" << c.label;
    }
}

TEST_F(ConfigFileTest, NormalDetectionLabels)
{
    // The second Load replaces the file, but the first config keeps its moonTracking. Both stay in
    // named variables because the cases point to them.
    VoTrackingConfig moon = Load(ControlFileText({{"algoEnable", "1"}, {"moonTracking", "1"}}));
    VoTrackingConfig noMoon = Load(ControlFileText({{"algoEnable", "1"}}));
    struct Case {
        const VoTrackingConfig *config;
        int label;
        float zoom;
        bool off;
        bool expected;
    };
    // Label 21 needs moonTracking and enough zoom: 9.9 is too little and 9.95 is enough, even with
    // off set, while without moonTracking a zoom of 20 does not help. Label 1 is the other way
    // round: it passes at zoom 1 and is stopped by off. Labels 2 and 40 are refused although off
    // is not set.
    const Case cases[] = {
        {&moon, 21, 9.9F, false, false}, {&moon, 21, 9.95F, true, true}, {&noMoon, 21, 20.0F, false, false},
        {&moon, 1, 1.0F, true, false},   {&moon, 1, 1.0F, false, true},  {&moon, 2, 1.0F, false, false},
        {&moon, 40, 1.0F, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.config->GetNormalOdEnable(c.label, c.zoom, c.off), c.expected)
            << c.label << " zoom " << c.zoom << " off " << c.off;
    }
}

} // namespace
} // namespace Tracking
