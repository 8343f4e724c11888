/*
 * Checks how the text logged by the tracking library is turned into facts for the replay.
 * ParseLibraryLines splits raw output into levels and messages, StopReason picks from such lines
 * the rule that ended tracking, and ConfidenceLimit reads the threshold back out of that reason.
 * ParseTouchRect, tested last, is separate: it turns typed box text into whole pixels.
 */
#include "host/host_session_log.h"
#include "host/scenario.h"

#include <gtest/gtest.h>

namespace votrack {
namespace {

TEST(HostSessionLog, LinesKeepTheirLevelAndUnlabelledTextIsAnError)
{
    // The text ends with an empty line, which must give no entry: three lines are expected, not
    // four.
    auto lines = ParseLibraryLines("I/VoTracking(3:0xD002BA1): Tod Tracking: trackCnt=2\n"
                                   "E/VoTracking(3:0xD002BA1): state is null SaliencyTrackingState\n"
                                   "something else\n\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, 'I');
    EXPECT_EQ(lines[0].message, "Tod Tracking: trackCnt=2");
    EXPECT_EQ(lines[1].level, 'E');
    // This line has no level prefix, so it counts as an error and keeps its whole text as the
    // message.
    EXPECT_EQ(lines[2].level, 'E');
    EXPECT_EQ(lines[2].message, "something else");
}

TEST(HostSessionLog, StopReasonNamesTheRuleAndItsValues)
{
    const struct {
        const char *message;
        const char *reason;
        double limit; // < 0: the rule compared no confidence
    } cases[] = {
        {"Tod Tracking ends by the late-confidence rule: conf=0.2 <= 0.236000, trackCnt=38 >= 30",
         "late-confidence: conf=0.2 <= 0.236000, trackCnt=38 >= 30", 0.236},
        {"Tod Tracking ends by the confidence rule: conf=0.1 <= 0.150000, trackCnt=3",
         "confidence: conf=0.1 <= 0.150000, trackCnt=3", 0.15},
        {"saliency tracking ends by the score rule: conf=1.0 <= 3.000000 for 61 frames",
         "score: conf=1.0 <= 3.000000 for 61 frames", 3.0},
        {"Tod Tracking ends by the zoom rule: zoomRatio=2.000000, previous=1.000000",
         "zoom: zoomRatio=2.000000, previous=1.000000", -1},
        {"Tod Tracking: touch roi[1, 2, 3, 4] refused, tracking ends",
         "refused: Tod Tracking: touch roi[1, 2, 3, 4] refused, tracking ends", -1},
        {"streamType invalid, curr_last[1, 2], tracker exit",
         "stream change: streamType invalid, curr_last[1, 2], tracker exit", -1},
        {"results usable again after 3 refused frames", "", -1},
        {"Tod Tracking: trackCnt=2, conf=0.5, roi[1, 2, 3, 4]", "", -1},
    };
    for (const auto &c : cases) {
        // A message that ends nothing gives an empty reason, as the last two cases show.
        const std::string reason = StopReason({LibraryLine{'I', c.message}});
        EXPECT_EQ(reason, c.reason) << c.message;
        double limit = 0.0;
        // The limit is the number after "<=", not the measured confidence: "conf=0.2 <= 0.236000,
        // trackCnt=38 >= 30" gives 0.236. Zoom, refusal and stream-change reasons hold no such
        // limit and must return false.
        EXPECT_EQ(ConfidenceLimit(reason, limit), c.limit >= 0) << c.message;
        if (c.limit >= 0) {
            EXPECT_NEAR(limit, c.limit, 1e-6) << c.message;
        }
    }
}

TEST(HostSessionLog, ANamedRuleStandsForTheStatesWarning)
{
    // Alone, the second message would give a "refused: ..." reason, as in the table above. With a
    // named rule in the same log, the rule's own text has to win because it tells why the box was
    // refused.
    const std::vector<LibraryLine> lines = {
        {'I', "Tod Tracking ends by the refused-box rule: roi[500, 2, 3, 4] off the 320x240 frame"},
        {'W', "Tod Tracking: touch roi[500, 2, 3, 4] refused, tracking ends"},
    };
    EXPECT_EQ(StopReason(lines), "refused-box: roi[500, 2, 3, 4] off the 320x240 frame");
}

TEST(HostSessionLog, TouchBoxesWithDecimalsAreRounded)
{
    // Values round to the nearest pixel: 151.5 becomes 152, 17.4 becomes 17 and 49.6 becomes 50.
    // The size is judged after rounding, so a width of 0.4 is refused. "nan" needs its own case
    // because number parsers such as strtod accept it.
    const struct {
        const char *text;
        bool ok;
        TKRect rect;
    } cases[] = {
        {"205.3,151.5,17.4,49.6", true, {205, 152, 17, 50}},
        {" 1, 2 ,3,4", true, {1, 2, 3, 4}},
        {"1,2,0.4,5", false, {}}, // a width rounding to 0
        {"1,2,3", false, {}},
        {"1,2,3,x", false, {}},
        {"1,2,3,nan", false, {}},
    };
    for (const auto &c : cases) {
        TKRect rect{};
        EXPECT_EQ(ParseTouchRect(c.text, rect), c.ok) << c.text;
        // The rectangle is compared after a success alone; its content after a refusal is left
        // open.
        if (c.ok) {
            EXPECT_EQ(rect.x, c.rect.x) << c.text;
            EXPECT_EQ(rect.y, c.rect.y) << c.text;
            EXPECT_EQ(rect.width, c.rect.width) << c.text;
            EXPECT_EQ(rect.height, c.rect.height) << c.text;
        }
    }
}

} // namespace
} // namespace votrack
