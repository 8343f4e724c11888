// The built votrack program on small inputs made here: the three replay
// outputs, the library seen through the CSV, and one-line errors.
#include "cli_fixture.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace votrack_cli;

// Replays six frames with a touch on frame 2, then reads back what the run leaves in the output
// folder: the table field by field, the summary as a decoded picture, the video by its size, and
// last the folder listing and the printed paths.
TEST_F(VotrackCliTest, ReplayWritesCsvVideoAndSummary)
{
    fs::path frames = MakeFrames("frames", 6);
    fs::path out = mDir / "out";
    // The touch reads frame:x,y,width,height. By the ground truth the eval tests write for such
    // frames, the square stands at x = 40 + 3 * 1 = 43 on frame 2, so a box at 40 is 3 pixels off
    // and still covers most of it.
    RunResult r = Run({"replay", frames.string(), "--touch", "2:40,40,24,24", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> csv = Lines(ReadFile(out / "frames.csv"));
    ASSERT_EQ(csv.size(), 7u); // header and six frames
    // A match at position 0 pins the first columns and their order. The comma that ends the text
    // makes predictNum a whole name, while columns after it may be added freely.
    EXPECT_EQ(csv[0].rfind("frame,ret,x,y,width,height,trackingType,mode,label,confidence,predictNum,", 0), 0u);
    // These names may stand anywhere in the header; only their presence is held here.
    for (const char *field : {"trackingValid", "modelRunState", "imageWidth", "imageHeight", "trackCnt", "nearBorder",
                              "lowConfidence", "predict2_height"}) {
        EXPECT_NE(csv[0].find(field), std::string::npos) << field;
    }
    size_t columns = CsvFields(csv[0]).size();
    for (size_t i = 1; i < csv.size(); ++i) {
        std::vector<std::string> row = CsvFields(csv[i]);
        EXPECT_EQ(row.size(), columns) << csv[i];
        EXPECT_EQ(row[0], std::to_string(i));
        EXPECT_EQ(row[1], "0") << "ProcessVoTrackingAlgo refused frame " << i;
    }

    // imread gives an empty image for a file it cannot decode, so this asks for a readable picture
    // and not just for a file of that name.
    cv::Mat summary = cv::imread((out / "summary.png").string());
    EXPECT_FALSE(summary.empty());
    // The bound only rules out an empty or nearly empty video; no frame of it is decoded here.
    EXPECT_GT(fs::file_size(out / "annotated.avi"), 1000u);
    // After a run that succeeded, no name in the folder may hold ".partial": whatever is there has
    // to stand under its finished name.
    for (const fs::directory_entry &entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
    EXPECT_NE(r.out.find("wrote " + (out / "summary.png").string()), std::string::npos) << r.out;
}

// The motion state needs no image work, so the CSV shows exactly what the
// library wrote: proof that the control file and the records arrive.
TEST_F(VotrackCliTest, MotionScenarioReachesTheLibrary)
{
    fs::path frames = MakeFrames("frames", 5);
    fs::path scenario = mDir / "motion.json";
    // Only frames 2 and 5 have an entry. The rectangle of frame 2 is expected to hold through
    // frames 3 and 4, and the all-zero one on frame 5 to end the motion state, hence the types
    // 0,3,3,3,0.
    WriteText(scenario, R"({"frames": [{"frame": 2, "motionRect": [10, 20, 30, 40]},
                                       {"frame": 5, "motionRect": [0, 0, 0, 0]}]})");
    // Both lists are split at their commas, one value per frame. An "x" in the counts means that
    // trackCnt is not compared on that frame. The second and third cases replay the same scenario
    // with a switch off, so type 3 must not appear at all.
    const struct {
        const char *config;
        const char *types; // trackingType of frames 1..5
        const char *counts;
    } cases[] = {
        {"motionTracking=1", "0,3,3,3,0", "x,1,2,3,x"},
        {"motionTracking=0", "0,0,0,0,0", "x,x,x,x,x"},
        {"algoEnable=0", "0,0,0,0,0", "0,0,0,0,0"},
    };
    for (const auto &c : cases) {
        // The switch is part of the folder's name, so no case can read the table that another one
        // left.
        fs::path out = mDir / (std::string("out-") + c.config);
        RunResult r = Run({"replay", frames.string(), "--scenario", scenario.string(), "--config", c.config, "--out",
                           out.string(), "--no-video"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> csv = Lines(ReadFile(out / "frames.csv"));
        ASSERT_EQ(csv.size(), 6u) << c.config;
        std::vector<std::string> header = CsvFields(csv[0]);
        // Finds a column by its name, so the test does not depend on the order of the later
        // columns. For a name the header lacks it returns header.size(), which is past the end of
        // a row: ask only for columns that exist.
        auto column = [&](const std::string &name) {
            return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        };
        std::vector<std::string> types = CsvFields(c.types), counts = CsvFields(c.counts);
        for (size_t f = 1; f <= 5; ++f) {
            std::vector<std::string> row = CsvFields(csv[f]);
            EXPECT_EQ(row[column("trackingType")], types[f - 1]) << c.config << " frame " << f;
            if (counts[f - 1] != "x") {
                EXPECT_EQ(row[column("trackCnt")], counts[f - 1]) << c.config << " frame " << f;
            }
            // In the motion state the box is the scenario's rectangle unchanged: x 10 and height
            // 40 come from [10, 20, 30, 40]. The width of 160 is that of the generated frames.
            if (types[f - 1] == std::string("3")) {
                EXPECT_EQ(row[column("x")], "10");
                EXPECT_EQ(row[column("height")], "40");
                EXPECT_EQ(row[column("confidence")], "1.000000");
                EXPECT_EQ(row[column("imageWidth")], "160");
                EXPECT_EQ(row[column("trackingValid")], "1");
            }
        }
    }
}

// A host with a saliency detector: its region reaches the library as a label-25
// object and the saliency state reports it.
TEST_F(VotrackCliTest, SaliencyReplayReportsTheSalientRegion)
{
    fs::path frames = MakeFrames("frames", 8);
    fs::path out = mDir / "out";
    // A report on every fourth of 8 frames makes the 2 reports that the printed line must count.
    RunResult r = Run({"replay", frames.string(), "--saliency-every", "4", "--out", out.string(), "--no-video"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("saliency detector: a region reported on 2 frames (every 4)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saliencyTracking=1"), std::string::npos) << r.out;
    std::vector<std::string> csv = Lines(ReadFile(out / "frames.csv"));
    ASSERT_EQ(csv.size(), 9u);
    std::vector<std::string> header = CsvFields(csv[0]);
    auto column = [&](const std::string &name) {
        return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    // Every row is checked, not just the two with a report, so the state and its label must carry
    // over the frames between, and frame 1 must already show them.
    for (size_t f = 1; f < csv.size(); ++f) {
        std::vector<std::string> row = CsvFields(csv[f]);
        EXPECT_EQ(row[column("trackingType")], "5") << "frame " << f;
        EXPECT_EQ(row[column("label")], "25") << "frame " << f;
    }
}

// A detected object tracked with and without --aiv: the accelerator serves
// the object-detection state, and the library's outputs are the same.
TEST_F(VotrackCliTest, AcceleratorServesDetectionTrackingWithTheSameOutputs)
{
    const int count = 12;
    const int side = 96; // label 1 is taken from a side of 90
    fs::path frames = mDir / "frames";
    fs::create_directories(frames);
    // The fixed seed gives the same pixels on every run of the test, so a failure can be repeated.
    cv::RNG rng(7);
    cv::Mat background(240, 320, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    // Noise of 16 x 16 pixels (96 / 6) enlarged to 96 x 96 gives soft blobs about 6 pixels wide: a
    // texture that can be followed, and one with a wider range of values than the background's 60
    // to 120.
    cv::Mat noise(side / 6, side / 6, CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
    cv::Mat patch;
    cv::resize(noise, patch, cv::Size(side, side), 0, 0, cv::INTER_LINEAR);
    std::string scenario = "{\"frames\": [";
    for (int i = 0; i < count; ++i) {
        cv::Mat frame = background.clone();
        // The square must stay inside the 320 x 240 frame, as OpenCV throws on a region that
        // leaves it. On the last frame, i = 11, it starts at (122, 81) and ends at (218, 177).
        // Check this again when changing count, side or the steps.
        const int x = 100 + 2 * i;
        const int y = 70 + i;
        patch.copyTo(frame(cv::Rect(x, y, side, side)));
        char file[32];
        std::snprintf(file, sizeof(file), "%04d.png", i + 1);
        cv::imwrite((frames / file).string(), frame);
        // Frames 1, 4, 7 and 10 carry a valid detection. The frames between list the object's box
        // too, but with odInfoValid 0.
        const bool detected = i % 3 == 0;
        // The comma goes in front of each entry but the first, since JSON allows none after the
        // last.
        scenario += std::string(i > 0 ? ", " : "") + "{\"frame\": " + std::to_string(i + 1) +
                    ", \"odInfoValid\": " + (detected ? "1" : "0") + ", \"objects\": [{\"rect\": [" +
                    std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(side) + ", " +
                    std::to_string(side) + "], \"score\": 0.9, \"label\": 1}]}";
    }
    scenario += "]}";
    fs::path scenarioPath = mDir / "detections.json";
    WriteText(scenarioPath, scenario);

    // The CSV without the column of call times.
    auto outputs = [](const fs::path &csv) {
        // Call times differ from run to run, so that column has to go before two tables can be
        // compared. It is removed from every line, the header included. If the header has no such
        // column, the index equals the field count and nothing is erased.
        std::vector<std::string> lines = Lines(ReadFile(csv));
        std::vector<std::string> header = lines.empty() ? std::vector<std::string>() : CsvFields(lines[0]);
        const size_t time = static_cast<size_t>(std::find(header.begin(), header.end(), "process_ms") - header.begin());
        std::vector<std::string> rows;
        for (const std::string &line : lines) {
            std::vector<std::string> fields = CsvFields(line);
            if (time < fields.size()) {
                fields.erase(fields.begin() + static_cast<long>(time));
            }
            std::string row;
            for (const std::string &field : fields) {
                row += field + ",";
            }
            rows.push_back(row);
        }
        return rows;
    };

    fs::path plainOut = mDir / "plain";
    fs::path aivOut = mDir / "aiv";
    // The two runs differ only in --aiv and the output folder, so a difference between their
    // tables can only come from the accelerator or from a run that does not repeat itself.
    RunResult plain = Run({"replay", frames.string(), "--scenario", scenarioPath.string(), "--config", "aiTracking=0",
                           "--no-video", "--out", plainOut.string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    RunResult aiv = Run({"replay", frames.string(), "--scenario", scenarioPath.string(), "--config", "aiTracking=0",
                         "--no-video", "--aiv", "--out", aivOut.string()});
    ASSERT_EQ(aiv.exitCode, 0) << aiv.err;

    // The run without --aiv must not mention an accelerator; otherwise the comparison would set
    // the accelerator against itself.
    EXPECT_EQ(plain.out.find("accelerator:"), std::string::npos);
    const size_t at = aiv.out.find("accelerator: software, ");
    ASSERT_NE(at, std::string::npos) << aiv.out;
    // atoi reads the digits right after the prefix and stops at the blank: "accelerator: software,
    // 40 requests, 0 failed" would give 40. A count of 0 would mean that the option was taken but
    // no work went through it.
    const int requests = std::atoi(aiv.out.c_str() + at + std::strlen("accelerator: software, "));
    EXPECT_GT(requests, 0) << aiv.out;
    EXPECT_NE(aiv.out.find("requests, 0 failed", at), std::string::npos) << aiv.out;

    const std::vector<std::string> expected = outputs(plainOut / "frames.csv");
    const std::vector<std::string> got = outputs(aivOut / "frames.csv");
    // The header and 12 frames make 13 lines. Without this check two empty tables would count as
    // equal.
    ASSERT_EQ(got.size(), static_cast<size_t>(count + 1));
    EXPECT_EQ(got, expected);
    // trackingType and mode are neighbours in the table, so this text matches a row of type 2 in
    // detection mode. It keeps the comparison from passing on two runs that tracked nothing.
    EXPECT_NE(ReadFile(aivOut / "frames.csv").find(",2,detection,"), std::string::npos)
        << "no frame was tracked in detection mode";
}

TEST_F(VotrackCliTest, EvalWritesTableAndPlots)
{
    fs::path seq = mDir / "seqs" / "square";
    // The sequence folder has to exist before the rename, which does not create parents. The
    // layout is a folder per sequence, with the pictures in img and one ground truth line per
    // picture beside it.
    fs::create_directories(seq);
    fs::rename(MakeFrames("img", 8), seq / "img");
    std::string gt;
    for (int i = 0; i < 8; ++i) {
        gt += std::to_string(41 + 3 * i) + ",41,24,24\n"; // 1-based
    }
    WriteText(seq / "groundtruth_rect.txt", gt);
    fs::path out = mDir / "eval";
    // The argument is the folder above the sequence, and the sequence is then reported under its
    // own folder name, "square".
    RunResult r = Run({"eval", (mDir / "seqs").string(), "--trackers", "ours,kcf,mosse", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("square (8 frames, 160x120)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("libVoTracking"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OpenCV MOSSE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("overall (1 sequences, 8 frames"), std::string::npos) << r.out;
    // Each plot is decoded, once for the whole evaluation and once with the sequence's name in
    // front.
    for (const char *name : {"success.png", "precision.png", "square-success.png", "square-precision.png"}) {
        EXPECT_FALSE(cv::imread((out / name).string()).empty()) << name;
    }
    EXPECT_TRUE(fs::exists(out / "results.txt"));

    // Several starts: the first unshifted, the spread beside each mean.
    r = Run({"eval", (mDir / "seqs").string(), "--trackers", "mosse", "--starts", "3", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // This run has one tracker and writes to the same folder as the one before; it is judged by
    // its printed text alone.
    EXPECT_NE(r.out.find("square (8 frames, 160x120, 3 starts)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("AUC     sd    P@20     sd"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("first box shifted by (dx,dy) pixels: (0,0) ("), std::string::npos) << r.out;
}

// The detector runs on frames 1, 4, ... of the replay, as a host's slower
// detector reports; between, the host reports no result. Objects handed over
// show in the CSV, whether a scenario or the detector gave them.
TEST_F(VotrackCliTest, DetectorFramesAndObjectsReachTheCsv)
{
    fs::path frames = MakeFrames("frames", 6, cv::Size(160, 144)); // the HOG window needs 128 rows
    fs::path scenario = mDir / "objects.json";
    // The entry stands on frame 2 only, yet odInfoValid is expected to stay 1 to the end, as no
    // later entry sets it back: 0,1,1,1,1,1. The object is looked for on frame 2 alone, written as
    // x, y, width, height, label and the score with three decimals.
    WriteText(scenario, R"({"frames": [{"frame": 2, "objects": [{"rect": [5, 6, 20, 30], "score": 0.9, "label": 1}],
                                        "odInfoValid": 1}]})");
    // A case's first two arguments must be an option and its value: the skip and the folder name
    // below are made from them. For the detectors frame 2 lies between two detections, so its
    // objects field is "-".
    const struct {
        std::vector<std::string> args;
        const char *odInfoValid; // frames 1..6
        const char *frame2Objects;
        const char *stdoutHas;
    } cases[] = {
        {{"--detector", "hog", "--detect-every", "3"}, "1,0,0,1,0,0", "-", "detector: hog every 3 frames, label 1"},
        {{"--scenario", scenario.string()}, "0,1,1,1,1,1", "5 6 20 30 1 0.900", "replayed 6 frames"},
        {{"--detector", "haar:frontalface_default", "--detect-every", "2", "--detect-label", "7"},
         "1,0,1,0,1,0",
         "-",
         "detector: haar:frontalface_default every 2 frames, label 7"},
    };
    for (const auto &c : cases) {
        // Without the cascade file the case cannot run. It is passed over with a printed note, and
        // the other cases still count.
        if (c.args[1].rfind("haar:", 0) == 0 &&
            !fs::exists("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml")) {
            std::printf("note: the Haar case is skipped: Debian's opencv-data is not installed\n");
            continue;
        }
        // The option loses its two dashes and its value is cut to four characters, giving
        // out-detectorhog and out-detectorhaar, so the two detector cases do not share a folder.
        fs::path out = mDir / ("out-" + c.args[0].substr(2) + c.args[1].substr(0, 4));
        std::vector<std::string> args = {"replay", frames.string(), "--out", out.string(), "--no-video"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.stdoutHas), std::string::npos) << r.out;
        std::vector<std::string> csv = Lines(ReadFile(out / "frames.csv"));
        ASSERT_EQ(csv.size(), 7u);
        std::vector<std::string> header = CsvFields(csv[0]);
        auto column = [&](const std::string &name) {
            return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        };
        std::vector<std::string> expected = CsvFields(c.odInfoValid);
        for (size_t f = 1; f <= 6; ++f) {
            std::vector<std::string> row = CsvFields(csv[f]);
            ASSERT_EQ(row.size(), header.size()) << csv[f];
            EXPECT_EQ(row[column("odInfoValid")], expected[f - 1]) << c.args[0] << " frame " << f;
        }
        EXPECT_EQ(CsvFields(csv[2])[column("objects")], c.frame2Objects);
    }
}

// With an exact detection on every frame, holding it is perfect; the table
// names every tracker of the protocol and explains the protocol.
TEST_F(VotrackCliTest, EvalDetectionProtocolComparesWithHoldingTheDetection)
{
    fs::path seq = mDir / "seqs" / "square";
    fs::create_directories(seq);
    fs::rename(MakeFrames("img", 8), seq / "img");
    std::string gt;
    for (int i = 0; i < 8; ++i) {
        gt += std::to_string(41 + 3 * i) + ",41,24,24\n";
    }
    WriteText(seq / "groundtruth_rect.txt", gt);
    fs::path out = mDir / "eval";
    // A detection on every frame with no jitter and no misses hands over the ground truth itself.
    // This time the sequence folder is given directly, not the folder above it.
    RunResult r = Run({"eval", seq.string(), "--protocol", "detection", "--detect-every", "1", "--jitter", "0",
                       "--miss-rate", "0", "--trackers", "ours,hold,kcf", "--out", out.string(), "--no-progress"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char *text : {"libVoTracking", "OpenCV KCF re-init", "detection protocol: the jittered ground truth"}) {
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
    std::vector<std::string> lines = Lines(r.out);
    auto hold = std::find_if(lines.begin(), lines.end(),
                             [](const std::string &l) { return l.find("hold last detection") != std::string::npos; });
    ASSERT_NE(hold, lines.end()) << r.out;
    // The row's label ends in "detection", 9 letters long, and the figures follow it. The first
    // such word in the line must be the label's own.
    std::istringstream row(hold->substr(hold->find("detection") + 9));
    double auc = 0, precision = 0;
    row >> auc >> precision;
    // The AUC gets a margin, but precision has to be exactly 1: each held box has its centre on
    // the true one.
    EXPECT_GT(auc, 0.95) << *hold;
    EXPECT_DOUBLE_EQ(precision, 1.0) << *hold;
}

// A target the library's detection filter accepts (sides of at least 90
// pixels, centred): it starts on the second detection and follows from there.
TEST_F(VotrackCliTest, EvalDetectionProtocolDrivesTheLibrarysDetectionTracking)
{
    fs::path seq = mDir / "big-square";
    fs::create_directories(seq / "img");
    // The seed is fixed so that the AUC bound below always meets the same pictures.
    cv::RNG rng(5);
    cv::Mat background(240, 320, CV_8UC3), patch(100, 100, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
    cv::GaussianBlur(patch, patch, cv::Size(5, 5), 0);
    std::string gt;
    for (int i = 0; i < 12; ++i) {
        cv::Mat frame = background.clone();
        // The target's middle moves from x = 150 to x = 172 across the 320 pixel wide frame and
        // stays at y = 120, so it is near the centre on every frame.
        patch.copyTo(frame(cv::Rect(100 + 2 * i, 70, 100, 100)));
        char file[32];
        std::snprintf(file, sizeof(file), "%04d.png", i + 1);
        cv::imwrite((seq / "img" / file).string(), frame);
        gt += std::to_string(101 + 2 * i) + ",71,100,100\n";
    }
    WriteText(seq / "groundtruth_rect.txt", gt);
    RunResult r = Run({"eval", seq.string(), "--protocol", "detection", "--detect-every", "2", "--jitter", "0",
                       "--miss-rate", "0", "--trackers", "ours", "--out", (mDir / "eval").string(), "--no-progress"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    auto ours = std::find_if(lines.begin(), lines.end(),
                             [](const std::string &l) { return l.find("libVoTracking") != std::string::npos; });
    ASSERT_NE(ours, lines.end()) << r.out;
    // Skips the 13 letters of the name to reach the figures. Reading the share as a number stops
    // before its percent sign, which does no harm as it is the last value taken.
    std::istringstream row(ours->substr(ours->find("libVoTracking") + 13));
    double auc = 0, precision = 0, tracked = 0;
    row >> auc >> precision >> tracked;
    // Detections come on frames 1, 3, 5 and so on. A start on the second one leaves frames 3 to 12
    // tracked, 10 of 12, or 83.3 percent.
    EXPECT_NEAR(tracked, 100.0 * 10 / 12, 0.1) << "frames 3..12: " << *ours;
    EXPECT_GT(auc, 0.7) << *ours;
}

// AUC of a tracker in the overall table of results.txt; -1 when absent.
double OverallAuc(const std::string &results, const std::string &tracker)
{
    // The search for the row begins at the overall heading, which passes over the tables per
    // sequence. The two blanks before the name matter: without them "VoTracker alone" would also
    // match inside "AiVoTracker alone".
    const size_t overall = results.find("overall (");
    const size_t row = overall == std::string::npos ? overall : results.find("  " + tracker + " ", overall);
    if (row == std::string::npos) {
        // The value lies below every bound the caller asks for, so a missing row fails the test
        // with the whole text shown.
        return -1.0;
    }
    // Steps over the two blanks and the name; atof then skips the padding before the figure.
    return std::atof(results.c_str() + row + 2 + tracker.size());
}

TEST_F(VotrackCliTest, AloneRunsLibraryTrackersOnFramesScaledToFit)
{
    // 1000 x 600 frames: the Siamese tracker takes them scaled to 768 x 460,
    // and its boxes must come back in the frames' own pixels.
    const cv::Size size(1000, 600);
    fs::path seq = mDir / "big";
    fs::create_directories(seq);
    cv::RNG rng(5);
    cv::Mat background(size, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 70, 110);
    // Each of the 8 x 8 random cells becomes a block of 10 x 10 pixels with hard edges, coarse
    // enough to survive the scaling down.
    cv::Mat small(8, 8, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, 0, 255);
    cv::Mat patch;
    cv::resize(small, patch, cv::Size(80, 80), 0, 0, cv::INTER_NEAREST);
    fs::create_directories(seq / "img");
    std::string gt;
    for (int i = 0; i < 12; ++i) {
        cv::Mat frame = background.clone();
        // The last box starts at (566, 283) and ends at (646, 363), well inside the frame.
        const cv::Rect box(500 + 6 * i, 250 + 3 * i, 80, 80);
        patch.copyTo(frame(box));
        char file[32];
        std::snprintf(file, sizeof(file), "%04d.png", i + 1);
        cv::imwrite((seq / "img" / file).string(), frame);
        gt += std::to_string(box.x + 1) + "," + std::to_string(box.y + 1) + ",80,80\n"; // 1-based
    }
    WriteText(seq / "groundtruth_rect.txt", gt);

    fs::path out = mDir / "alone";
    RunResult r =
        Run({"alone", seq.string(), "--trackers", "vo-alone,ai-alone,sal-alone,mosse", "--out", out.string()});
    // Only this message skips the test, and the skip leaves the whole test at once. Any other
    // failure goes on to the check below and is reported.
    if (r.exitCode != 0 && r.err.find("the inference service is unavailable") != std::string::npos) {
        GTEST_SKIP() << "the inference service is unavailable in this build";
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string results = ReadFile(out / "results.txt");
    // The bound catches boxes left in scaled pixels: x = 500 would come back as 500 * 0.768 = 384
    // with a width of about 61, ending near 445 and not touching the true box at all.
    EXPECT_GT(OverallAuc(results, "VoTracker alone"), 0.6) << results;
    EXPECT_GT(OverallAuc(results, "AiVoTracker alone"), 0.6) << results;
    EXPECT_GT(OverallAuc(results, "Saliency alone"), 0.6) << results;
    EXPECT_FALSE(cv::imread((out / "success.png").string()).empty());

    // Models that cannot be loaded: one line that names the tracker and says why.
    fs::path empty = mDir / "no-models";
    fs::create_directories(empty);
    r = Run({"alone", seq.string(), "--trackers", "ai-alone", "--models", empty.string(), "--out",
             (mDir / "none").string()});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("votrack: ai-alone: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("load init model failed"), std::string::npos) << lines[0];
    // The folder may be missing or may have been made already, but it must hold nothing.
    EXPECT_TRUE(!fs::exists(mDir / "none") || fs::is_empty(mDir / "none")) << "no finished output";
}

TEST_F(VotrackCliTest, BadInputGivesOneLineAndNonZeroExit)
{
    fs::path frames = MakeFrames("frames", 3);
    fs::path empty = mDir / "empty";
    fs::create_directories(empty);
    fs::path resized = MakeFrames("resized", 3);
    // A fourth picture of another size than the three before it; the message has to name this very
    // file.
    cv::imwrite((resized / "0004.png").string(), cv::Mat(100, 100, CV_8UC3, cv::Scalar(1, 2, 3)));
    fs::path badScenario = mDir / "bad.json";
    // The touch box has three numbers where four are needed.
    WriteText(badScenario, "{\"frames\": [{\"frame\": 1, \"touch\": [1, 2, 3]}]}");
    fs::path notVideo = mDir / "clip.avi";
    WriteText(notVideo, "not a video at all");
    fs::path seq = mDir / "seq";
    fs::create_directories(seq);
    fs::rename(MakeFrames("img", 3), seq / "img");
    WriteText(seq / "groundtruth_rect.txt", "1,1,5,5\n1,1,5\n1,1,5,5\n");
    fs::path shortSeq = mDir / "short";
    fs::create_directories(shortSeq);
    fs::rename(MakeFrames("img2", 3), shortSeq / "img");
    WriteText(shortSeq / "groundtruth_rect.txt", "1,1,5,5\n1,1,5,5\n");
    fs::path out = mDir / "out";

    // The cases that give eval or alone no folder still have to be told about the option's bad
    // value. "resets" is there so that a value which merely begins like a known protocol is
    // refused too.
    const struct {
        std::vector<std::string> args;
        std::string named; // the message must name this
    } cases[] = {
        {{"replay", (mDir / "missing.avi").string()}, "missing.avi"},
        {{"replay", notVideo.string()}, notVideo.string()},
        {{"replay", empty.string()}, empty.string()},
        {{"replay", resized.string()}, "0004.png"},
        {{"replay", frames.string(), "--scenario", badScenario.string()}, badScenario.string()},
        {{"replay", frames.string(), "--scenario", (mDir / "none.json").string()}, "none.json"},
        {{"replay", frames.string(), "--touch", "1:2,3,4"}, "--touch"},
        {{"replay", frames.string(), "--config", "algoEnable=yes"}, "algoEnable"},
        {{"replay", frames.string(), "--frobnicate"}, "--frobnicate"},
        {{"replay", frames.string(), "--first", "9"}, "no frames"},
        {{"replay", frames.string(), "--saliency-every", "0"}, "--saliency-every"},
        {{"eval", seq.string()}, "groundtruth_rect.txt:2"},
        {{"eval", shortSeq.string()}, "2 boxes for 3 frames"},
        {{"eval", empty.string()}, empty.string()},
        {{"eval", "--trackers", "ours,siamese"}, "siamese"},
        {{"eval", "--trackers", "ours,hold"}, "hold"}, // only under the detection protocol
        {{"eval", "--protocol", "radar"}, "--protocol"},
        {{"eval", "--protocol", "resets"}, "--protocol"},
        {{"eval", "--starts", "0"}, "--starts"},
        {{"alone", "--starts", "26"}, "--starts"},
        {{"eval", "--shard", "3/2"}, "--shard"},
        {{"eval", "--jobs", "0"}, "--jobs"},
        {{"report"}, "report needs"},
        {{"report", frames.string()}, "eval.json"},
        {{"replay", frames.string(), "--detector", "sonar"}, "--detector"},
        {{"replay", frames.string(), "--detector", "haar:no_such_cascade"}, "no_such_cascade"},
        {{"replay", frames.string(), "--scale", "0"}, "--scale"},
        {{"frobnicate"}, "frobnicate"},
    };
    for (const auto &c : cases) {
        // The output folder is added to a copy of each case. All cases share it, which works
        // because none of them may leave anything there, so whatever is found belongs to the case
        // just run.
        std::vector<std::string> args = c.args;
        args.push_back("--out");
        args.push_back(out.string());
        RunResult r = Run(args);
        std::string shown = args[0] + " " + (args.size() > 1 ? args[1] : "");
        EXPECT_NE(r.exitCode, 0) << shown;
        std::vector<std::string> lines = Lines(r.err);
        // Exactly one line is allowed on the error stream, and the test stops here otherwise,
        // since the lines below read the first.
        ASSERT_EQ(lines.size(), 1u) << shown << ":\n" << r.err;
        EXPECT_EQ(lines[0].rfind("votrack: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        // Nothing that looks like a finished output.
        if (fs::exists(out)) {
            // An existing but empty folder is accepted; each entry in it is a failure of its own,
            // named with the case.
            for (const fs::directory_entry &entry : fs::directory_iterator(out)) {
                ADD_FAILURE() << shown << " left " << entry.path();
            }
        }
    }
}

// The square jumps 100 pixels on frame 9, far outside every tracker's search
// window: each loses it there, counts one failure, and is started again on
// frame 14; the rest is easy motion, tracked with a good overlap.
TEST_F(VotrackCliTest, EvalResetProtocolCountsTheFailureAndRestarts)
{
    fs::path seq = mDir / "seqs" / "jump";
    fs::create_directories(seq / "img");
    cv::RNG rng(11);
    cv::Mat background(cv::Size(240, 120), CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    cv::Mat patch(24, 24, CV_8UC3);
    rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
    std::string gt;
    for (int i = 0; i < 20; ++i) {
        // On frame 8 the square is at x = 44 and on frame 9 at x = 146, so the 24 pixel boxes do
        // not overlap. The last one ends at 168 + 24 = 192, inside the 240 pixel wide frame.
        const int x = 30 + 2 * i + (i >= 8 ? 100 : 0);
        cv::Mat frame = background.clone();
        patch.copyTo(frame(cv::Rect(x, 40, 24, 24)));
        char file[32];
        std::snprintf(file, sizeof(file), "%04d.png", i + 1);
        cv::imwrite((seq / "img" / file).string(), frame);
        gt += std::to_string(x + 1) + ",41,24,24\n";
    }
    WriteText(seq / "groundtruth_rect.txt", gt);
    fs::path out = mDir / "eval";
    RunResult r = Run({"eval", seq.string(), "--protocol", "reset", "--trackers", "ours,kcf", "--out", out.string(),
                       "--no-progress"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("jump (20 frames, 240x120, reset protocol)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Reset protocol: a tracker whose overlap"), std::string::npos) << r.out;
    for (const char *name : {"libVoTracking", "OpenCV KCF"}) {
        std::vector<std::string> lines = Lines(r.out);
        // Lines with "overall" are passed over because other tables also put a tracker's name on
        // such a line, with other figures after it.
        auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.find(name) != std::string::npos && l.find("overall") == std::string::npos;
        });
        ASSERT_NE(row, lines.end()) << name << "\n" << r.out;
        std::istringstream fields(row->substr(row->find(name) + std::string(name).size()));
        // Accuracy is read as text because "n/a" would fail as a number and leave every later
        // figure unread. The starts are frames 1 and 14: ten frames on would be 11, after the loss
        // on 9, and 24, past the last frame.
        std::string accuracy;
        double failures = 0, rate = 0, median = 0, p99 = 0, all = 0;
        fields >> accuracy >> failures >> rate >> median >> p99 >> all;
        // Failing at frame 9 and started again at 14, no frame is 10 past a
        // start: no accuracy past VOT's burn-in; with it, the older figure.
        EXPECT_EQ(accuracy, "n/a") << *row;
        EXPECT_GT(all, 0.5) << *row;
        EXPECT_EQ(failures, 1) << *row;
        // One failure in 20 frames is a rate of 5 per 100 frames.
        EXPECT_DOUBLE_EQ(rate, 5.0) << *row;
    }
    EXPECT_TRUE(fs::exists(out / "results.txt"));
}

} // namespace
