// votrack replay explaining itself: the rule that ended a mode, read from the
// library's log into frames.csv, the report and library.log; the ground
// truth drawn and scored; misuse refused before the run.
#include "cli_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace votrack_cli;

// The rows of frames.csv as fields, with the header first.
std::vector<std::vector<std::string>> Csv(const fs::path &path)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : Lines(ReadFile(path))) {
        rows.push_back(CsvFields(line));
    }
    return rows;
}

// Each host change ends touch tracking by its own rule, on the frame the
// change arrives (the confirmation rule after 30 unconfirmed frames).
TEST_F(VotrackCliTest, ReplayNamesTheRuleThatEndedTracking)
{
    fs::path frames = MakeFrames("frames", 36, cv::Size(240, 120));
    const struct {
        std::string scenario;
        std::string config;
        int frame;          // where touch tracking ends
        std::string reason; // the start of the stopReason column there
        std::string report; // a part of the report's line
    } cases[] = {
        {R"({"frames": [{"frame": 1, "touch": [40, 40, 24, 24]}, {"frame": 5, "zoomRatio": 2.0}]})", "", 5,
         "zoom: zoomRatio=2.000000; previous=1.000000", "frame 5: touch ended by the zoom rule: zoomRatio=2.000000"},
        {R"({"frames": [{"frame": 1, "touch": [40, 40, 24, 24]}, {"frame": 6, "touchTrackingOn": 0}]})",
         "touchTracking=0", 6, "switch: touchTracking=0; touchTrackingOn=0", "touch ended by the switch rule"},
        {R"({"frames": [{"frame": 1, "touch": [40, 40, 24, 24]}, {"frame": 2, "szRoiConfidence": 0.1}]})", "", 33,
         "confirmation: szRoiConfidence=0.100000 <= 0.180000 for 31 frames", "touch ended by the confirmation rule"},
        // Detection tracking from the second frame with the object, kept 15 frames without one.
        {R"({"frames": [{"frame": 1, "objects": [{"rect": [75, 15, 90, 90], "score": 0.9, "label": 1}],
                          "odInfoValid": 1}, {"frame": 3, "odInfoValid": 0, "objects": []}]})",
         "", 19, "keep: 16 frames without a usable detection; limit 15", "detection ended by the keep rule"},
    };
    int n = 0;
    for (const auto &c : cases) {
        fs::path scenario = mDir / ("case" + std::to_string(++n) + ".json");
        WriteText(scenario, c.scenario);
        fs::path out = mDir / ("out" + std::to_string(n));
        std::vector<std::string> args = {"replay", frames.string(), "--scenario", scenario.string(),
                                         "--out",  out.string(),    "--no-video"};
        if (!c.config.empty()) {
            args.insert(args.end(), {"--config", c.config});
        }
        RunResult r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "") << c.reason;
        auto csv = Csv(out / "frames.csv");
        const size_t reason = Column(csv[0], "stopReason"), mode = Column(csv[0], "mode");
        ASSERT_LT(reason, csv[0].size());
        for (size_t f = 1; f < csv.size(); ++f) {
            if (static_cast<int>(f) == c.frame) {
                EXPECT_EQ(csv[f][reason].rfind(c.reason, 0), 0u) << csv[f][reason];
                EXPECT_EQ(csv[f][mode], "none");
                EXPECT_NE(csv[f - 1][mode], "none");
            } else {
                EXPECT_EQ(csv[f][reason], "-") << "frame " << f;
            }
        }
        EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
        // The library's own line, by frame, in library.log.
        const std::string log = ReadFile(out / "library.log");
        const size_t line = log.find("frame " + std::to_string(c.frame) + " I ");
        EXPECT_NE(line, std::string::npos);
        EXPECT_NE(log.find(" Tracking ends by the ", line), std::string::npos);
    }
}

// A sequence folder brings its ground truth: the touch is taken from it, and
// every frame gets its overlap and centre error.
TEST_F(VotrackCliTest, ReplayOfASequenceScoresAgainstItsGroundTruth)
{
    fs::path seq = mDir / "Square";
    fs::create_directories(seq);
    fs::rename(MakeFrames("img", 8), seq / "img");
    std::string truth;
    for (int i = 0; i < 8; ++i) { // 1-based, as benchmark files are
        truth += std::to_string(41 + 3 * i) + ".0,41.0,24,24\n";
    }
    WriteText(seq / "groundtruth_rect.txt", truth);
    fs::path out = mDir / "out";
    RunResult r = Run({"replay", seq.string(), "--touch", "gt", "--out", out.string(), "--no-video"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("touch #1 at frame 1: 40,40,24,24"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ground truth: mean overlap"), std::string::npos) << r.out;
    auto csv = Csv(out / "frames.csv");
    ASSERT_EQ(csv.size(), 9u);
    const size_t iou = Column(csv[0], "iou"), error = Column(csv[0], "centreError");
    ASSERT_LT(error, csv[0].size());
    for (size_t f = 1; f < csv.size(); ++f) {
        EXPECT_GT(std::stod(csv[f][iou]), 0.6) << "frame " << f;
        EXPECT_LT(std::stod(csv[f][error]), 5.0) << "frame " << f;
    }
    EXPECT_FALSE(cv::imread((out / "summary.png").string()).empty());

    // A box copied from the file, decimals and all, is a touch too.
    r = Run({"replay", seq.string(), "--touch", "3:46.4,40.6,24.2,23.8", "--out", out.string(), "--no-video"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("touch #1 at frame 3: 46,41,24,24"), std::string::npos) << r.out;
}

// Misuse that would otherwise end in a silent success or a flood of library
// errors: refused up front with one line, or warned about in one line.
TEST_F(VotrackCliTest, ReplayRefusesMisuseBeforeTheRun)
{
    fs::path frames = MakeFrames("frames", 4);
    fs::path large = MakeFrames("large", 3, cv::Size(800, 600));
    fs::path farTruth = mDir / "far.txt";
    WriteText(farTruth, "500,500,20,20\n500,500,20,20\n500,500,20,20\n500,500,20,20\n");
    fs::path eval = mDir / "eval-out";
    fs::create_directories(eval);
    WriteText(eval / "results.txt", "a table\n");
    fs::path aFile = mDir / "a-file";
    WriteText(aFile, "x");

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string line; // the one line on stderr must hold this
    } cases[] = {
        {{"replay", large.string(), "--saliency"}, 1, "768 x 768"},
        {{"replay", large.string(), "--config", "aiTracking=1"}, 1, "the neural tracker (aiTracking=1)"},
        {{"replay", frames.string(), "--touch", "1:150,100,24,24"}, 2, "not inside the 160x120 frame"},
        {{"replay", frames.string(), "--touch", "1:-3,10,24,24"}, 2, "not inside"},
        {{"replay", frames.string(), "--groundtruth", farTruth.string()}, 1, "wholly outside"},
        {{"replay", frames.string(), "--max-frames", "1"}, 2, "one frame"},
        {{"replay", frames.string(), "--first", "4"}, 2, "one frame"},
        {{"replay", frames.string(), "--touch", "gt"}, 2, "--groundtruth"},
        {{"replay", frames.string(), "--scale", "fit", "--scale", "2"}, 2, "--scale fit"},
        {{"replay", frames.string(), "--out", eval.string()}, 1, "results.txt of another votrack command"},
        {{"replay", frames.string(), "--out", aFile.string()}, 1, "not a folder"},
        {{"replay", frames.string(), "--out", (aFile / "sub").string()}, 1, "cannot create"},
        {{"replay", frames.string(), "--detect-every", "3", "--no-video"}, 0, "warning: --detect-every has no effect"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--out") == args.end()) {
            args.insert(args.end(), {"--out", (mDir / "out").string()});
        }
        RunResult r = Run(args);
        std::string shown;
        for (const std::string &a : c.args) {
            shown += a + " ";
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << r.err;
        std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << shown << ":\n" << r.err;
        EXPECT_EQ(lines[0].rfind("votrack: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        if (c.exitCode != 0) {
            EXPECT_FALSE(fs::exists(mDir / "out")) << shown << " left an output folder";
        }
        fs::remove_all(mDir / "out");
    }
    EXPECT_TRUE(fs::exists(eval / "results.txt"));

    // The evaluation warns the same way about an option of another protocol.
    fs::path seq = mDir / "seq";
    fs::create_directories(seq);
    fs::rename(MakeFrames("img", 3), seq / "img");
    WriteText(seq / "groundtruth_rect.txt", "41,41,24,24\n44,41,24,24\n47,41,24,24\n");
    RunResult warned = Run({"eval", seq.string(), "--jitter", "0.1", "--trackers", "ours", "--no-progress", "--out",
                            (mDir / "eval-warned").string()});
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_EQ(warned.err, "votrack: warning: --jitter has no effect outside --protocol detection\n");

    // With --scale fit the frames are brought to the limit instead, and a
    // touch given in the input's pixels follows them.
    RunResult r = Run({"replay", large.string(), "--saliency", "--scale", "fit", "--touch", "1:700,500,40,40", "--out",
                       (mDir / "fit").string(), "--no-video"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames of 800x600 are scaled to 768x576"), std::string::npos) << r.out;
    auto fit = Csv(mDir / "fit" / "frames.csv");
    EXPECT_EQ(fit[1][Column(fit[0], "imageWidth")], "768");
    EXPECT_EQ(fit[1][Column(fit[0], "mode")], "touch");
    EXPECT_EQ(fit[1][Column(fit[0], "x")], "672");
    EXPECT_EQ(fit[1][Column(fit[0], "width")], "38");
}

// A second run into the same folder leaves only its own outputs; a run that
// fails after the folder was made takes the folder away again.
TEST_F(VotrackCliTest, ReplayOutputFolderHoldsOnlyThisRunsOutputs)
{
    fs::path frames = MakeFrames("frames", 4);
    fs::path out = mDir / "out";
    ASSERT_EQ(Run({"replay", frames.string(), "--out", out.string()}).exitCode, 0);
    EXPECT_TRUE(fs::exists(out / "annotated.avi"));
    ASSERT_EQ(Run({"replay", frames.string(), "--out", out.string(), "--no-video"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(out / "annotated.avi")) << "a stale video beside the new outputs";
    EXPECT_TRUE(fs::exists(out / "frames.csv"));

    fs::path fresh = mDir / "fresh";
    RunResult r = Run({"replay", frames.string(), "--first", "9", "--out", fresh.string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(fs::exists(fresh)) << "an empty folder after a failed run";
}

} // namespace
