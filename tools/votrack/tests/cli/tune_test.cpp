// The two-sided measure through the built program (a stop with its rule in
// the frame files, stops.csv and the tables) and votrack tune on a tiny
// sequence: its outputs, its choice and its refusals.
#include "cli_fixture.h"
#include "eval_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace votrack_test {
namespace {

using votrack_cli::CsvFields;
using votrack_cli::Lines;
using votrack_cli::ReadFile;
using votrack_cli::RunResult;

class TuneTest : public votrack_cli::VotrackCliTest {
protected:
    // The square of MakeSequence, gone from frame `vanishes` on while its
    // ground truth goes on: the library must end tracking by a rule.
    fs::path VanishingSequence(const std::string &name, int frames, int vanishes)
    {
        const fs::path dir = mDir / "seqs" / name;
        MakeSequence(dir, frames, 2, "");
        cv::RNG rng(3);
        cv::Mat background(120, 160, CV_8UC3);
        rng.fill(background, cv::RNG::UNIFORM, 60, 120);
        for (int i = vanishes; i <= frames; ++i) {
            char file[32];
            std::snprintf(file, sizeof(file), "img/%04d.png", i);
            cv::imwrite((dir / file).string(), background);
        }
        return dir;
    }
};

TEST_F(TuneTest, EvalNamesTheStopAndMeasuresBothSides)
{
    VanishingSequence("v", 40, 16);
    const fs::path out = mDir / "out";
    const RunResult run = Run({"eval", (mDir / "seqs").string(), "--trackers", "ours,kcf", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The frame file names the rule on the frame it fired, "-" elsewhere.
    const std::vector<std::string> rows = Lines(ReadFile(out / "results" / "ours" / "v.csv"));
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(CsvFields(rows[0]).back(), "stopReason");
    int stopFrame = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::string reason = CsvFields(rows[i]).back();
        if (reason != "-") {
            EXPECT_EQ(stopFrame, 0) << "a second stop at frame " << i;
            stopFrame = static_cast<int>(i);
            EXPECT_NE(reason.find("confidence: conf="), std::string::npos) << reason;
        }
    }
    ASSERT_GT(stopFrame, 16);
    // OpenCV's trackers have no rules: their column is empty.
    for (const std::string &row : Lines(ReadFile(out / "results" / "kcf" / "v.csv"))) {
        EXPECT_EQ(row.substr(row.size() - 5) == ",,,,," || row.rfind("frame,", 0) == 0, true) << row;
    }
    const std::string stops = ReadFile(out / "stops.csv");
    EXPECT_EQ(
        stops.rfind("tracker,sequence,run,frame,rule,iou,onTarget\nours,v,v," + std::to_string(stopFrame) + ",", 0), 0u)
        << stops;
    EXPECT_EQ(Lines(stops).size(), 2u) << stops;
    // The section of the tables: the library's frames before the end are on
    // target, none is a false box, and the stop is listed by its rule.
    EXPECT_NE(run.out.find("on target, false box and stops (frames pooled)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stops of libVoTracking by rule: "), std::string::npos) << run.out;
    const std::string results = ReadFile(out / "results.txt");
    EXPECT_NE(results.find("  overall      libVoTracking"), std::string::npos) << results;
    EXPECT_TRUE(fs::exists(out / "ontarget.png"));
    EXPECT_NE(ReadFile(out / "report.html").find("<h2>On target and false box</h2>"), std::string::npos);
}

TEST_F(TuneTest, SweepsChoosesAndWritesTheControlFile)
{
    MakeSequence(mDir / "seqs" / "a", 12, 2, "");
    const fs::path out = mDir / "tune";
    const RunResult run = Run({"tune", (mDir / "seqs").string(), "--sweep", "multiScale=0:1:1", "--config",
                               "motionTracking=0", "--jobs", "2", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("tune: setting 1/2 multiScale=0: on target "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("tune: setting 2/2 multiScale=1: "), std::string::npos) << run.err;
    for (const char *name : {"tune.txt", "tune.csv", "tune.png", "VoTrackingConfig.xml", "runs/01/eval.json",
                             "runs/02/results/ours/a.csv"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    EXPECT_EQ(ReadFile(out / "tune.txt"), run.out.substr(0, run.out.find("wrote ")));
    const std::vector<std::string> csv = Lines(ReadFile(out / "tune.csv"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0],
              "setting,multiScale,onTarget,onTargetSd,falseBox,falseBoxSd,auc,aucSd,stops,stopsOnTarget,chosen");
    // One row is chosen, and the control file carries its value and the base.
    int chosen = 0;
    std::string value;
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> fields = CsvFields(csv[i]);
        if (fields.back() == "1") {
            ++chosen;
            value = fields[1];
        }
    }
    ASSERT_EQ(chosen, 1);
    const std::string control = ReadFile(out / "VoTrackingConfig.xml");
    EXPECT_NE(control.find("<item name=\"multiScale\" value=\"" + value + "\"/>"), std::string::npos) << control;
    EXPECT_NE(control.find("<item name=\"motionTracking\" value=\"0\"/>"), std::string::npos) << control;
    EXPECT_NE(control.find("Chosen by votrack tune: multiScale=" + value), std::string::npos) << control;
    // A setting's folder is an evaluation votrack report reads.
    const RunResult report = Run({"report", (out / "runs" / "01").string(), "--out", (mDir / "report").string()});
    EXPECT_EQ(report.exitCode, 0) << report.err;
}

TEST_F(TuneTest, MisuseIsRefusedBeforeTheRun)
{
    MakeSequence(mDir / "seqs" / "a", 4, 2, "");
    const std::string seqs = (mDir / "seqs").string(), out = (mDir / "tune").string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{seqs, "--out", out}, 2, "tune needs at least one --sweep KEY=A:B:STEP"},
        {{seqs, "--sweep", "multiScale=0:1:1"}, 2, "tune needs --out DIR"},
        {{seqs, "--sweep", "multiScale=2:1:1", "--out", out}, 2, "--sweep expects KEY=A:B:STEP"},
        {{seqs, "--sweep", "noSuchKey=0:1:1", "--out", out}, 2, "unknown switch 'noSuchKey'"},
        {{seqs, "--sweep", "multiScale=0:1:1", "--sweep", "multiScale=0:2:1", "--out", out},
         2,
         "--sweep multiScale is given twice"},
        {{seqs, "--sweep", "multiScale=0:1:1", "--config", "multiScale=1", "--out", out},
         2,
         "--sweep multiScale and --config multiScale name the same key"},
        {{seqs, "--sweep", "multiScale=0:1:1", "--max-false-box", "2", "--out", out}, 2, "--max-false-box"},
        {{seqs, "--sweep", "multiScale=0:1:1", "--protocol", "reset", "--out", out}, 2, "unknown option '--protocol'"},
        {{(mDir / "none").string(), "--sweep", "multiScale=0:1:1", "--out", out}, 1, "no such folder"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"tune"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.message);
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
} // namespace votrack_test
