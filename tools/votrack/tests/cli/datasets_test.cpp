// votrack on the layouts of the benchmarks research groups use: sequences of
// every layout with absent frames read, listed, scored by hand-made results
// against figures worked out by hand; sequences of one folder name kept
// apart; and the inputs every command refuses alike (a truncated frame, a
// ground truth that does not fit its frames).
#include "cli_fixture.h"
#include "eval_sequences.h"
#include "tests/dataset/layout_sequences.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace votrack_test {
namespace {

using votrack::Layout;
using votrack_cli::Column;
using votrack_cli::CsvFields;
using votrack_cli::Lines;
using votrack_cli::ReadFile;
using votrack_cli::RunResult;

const std::vector<PlacedSequence> kMixed = MixedSet();

class DatasetsTest : public votrack_cli::VotrackCliTest {
protected:
    fs::path MixedRoot()
    {
        const fs::path root = mDir / "sets";
        for (const PlacedSequence &p : kMixed) {
            WriteLayoutSequence(root / p.below, p.seq);
        }
        return root;
    }

    // The row of `tracker` on `sequence` in scores.csv, by column name.
    static std::map<std::string, std::string> Row(const std::string &csv, const std::string &tracker,
                                                  const std::string &sequence)
    {
        const std::vector<std::string> lines = Lines(csv);
        const std::vector<std::string> header = CsvFields(lines.at(0));
        for (const std::string &line : lines) {
            const std::vector<std::string> fields = CsvFields(line);
            if (fields.size() == header.size() && fields[0] == tracker && fields[1] == sequence) {
                std::map<std::string, std::string> row;
                for (size_t i = 0; i < header.size(); ++i) {
                    row[header[i]] = fields[i];
                }
                return row;
            }
        }
        ADD_FAILURE() << "no row " << tracker << "," << sequence << " in\n" << csv;
        return {};
    }
};

// A box line of a result file (1-based) for the square of frame i, moved by dx.
std::string SquareLine(int i, int step, int dx = 0)
{
    return std::to_string(SquareX(i, step) + 1 + dx) + "," + std::to_string(kSquareY + 1) + ",24,24\n";
}

TEST_F(DatasetsTest, ListNamesEverySequenceByItsPathWithItsLayoutAndAbsentFrames)
{
    const fs::path root = MixedRoot();
    const RunResult list = Run({"eval", "--list", root.string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "got10k/val/GOT-10k_Val_000001  GOT-10k          9 frames      2 absent\n"
                        "lasot/square/square-1          LaSOT            8 frames      2 absent\n"
                        "otb/Square                     OTB              7 frames      1 absent\n"
                        "trackingnet/TRAIN_0/sq_a       TrackingNet      6 frames      1 absent\n"
                        "uav/UAV123/square1             UAV123          10 frames      3 absent\n"
                        "vot/square                     VOT              8 frames      1 absent\n");
    EXPECT_FALSE(fs::exists(mDir / "votrack-eval"));

    WriteFile(root / "vot" / "square" / "groundtruth.txt", "1,2,3\n");
    const RunResult bad = Run({"eval", "--list", root.string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "votrack: " + (root / "vot" / "square" / "groundtruth.txt").string() +
                           ":1: expected four numbers x,y,w,h or eight x1,y1,...,x4,y4, got '1,2,3'\n");
}

TEST_F(DatasetsTest, EveryLayoutIsScoredAsItsToolkitScoresAbsentFrames)
{
    const fs::path root = MixedRoot();
    const fs::path out = mDir / "out";
    const RunResult eval = Run({"eval", root.string(), "--trackers", "kcf", "--out", out.string()});
    ASSERT_EQ(eval.exitCode, 0) << eval.err;
    for (const PlacedSequence &p : kMixed) {
        EXPECT_TRUE(fs::is_regular_file(out / "results" / "kcf" / (std::string(p.name) + ".txt"))) << p.name;
        EXPECT_NE(eval.out.find(std::string(p.name) + " (" + std::to_string(p.seq.frames) + " frames"),
                  std::string::npos)
            << eval.out;
    }

    // Results another toolkit wrote: the square itself where it is, nothing
    // where it is absent; on the GOT-10k sequence a box on absent frame 4,
    // frame 5 moved 12 pixels right and nothing on frame 6.
    for (const PlacedSequence &p : kMixed) {
        std::string text;
        for (int i = 0; i < p.seq.frames; ++i) {
            const bool absent = p.seq.absent.count(i) != 0;
            const bool got = p.seq.layout == Layout::Got10k;
            if (got && i == 4) {
                text += SquareLine(i, p.seq.step);
            } else if (got && i == 5) {
                text += SquareLine(i, p.seq.step, 12);
            } else if (absent || (got && i == 6)) {
                text += "0,0,0,0\n";
            } else {
                text += SquareLine(i, p.seq.step);
            }
        }
        WriteFile(out / "results" / "hand" / (std::string(p.name) + ".txt"), text);
    }
    const RunResult report = Run({"report", out.string(), "--out", (mDir / "report").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string scores = ReadFile(mDir / "report" / "scores.csv");

    // GOT-10k, by hand. Present frames 0 1 2 5 6 7 8, overlaps 1 1 1 1/3 0 1 1.
    //   AUC: 6 of 7 above thresholds 0 .. 0.30 (7 thresholds), 5 of 7 above
    //     0.35 .. 0.95 (13), none above 1: (7 * 6 + 13 * 5) / 7 / 21.
    //   P@20: all but frame 6 within 20 pixels: 6 / 7.
    //   AO, SR: the start frame left out: (4 + 1/3) / 6; 4 of 6 above 0.5 and 0.75.
    //   Normalised precision: errors 0 0 0 0.5 inf 0 0: 5 of 7 within 0 .. 0.49
    //     (50 thresholds), 6 of 7 within 0.5: (50 * 5 + 6) / 7 / 51.
    //   Absent frames 3 and 4: right on 3 (nothing reported), not on 4.
    const std::map<std::string, std::string> got = Row(scores, "hand", kMixed[0].name);
    EXPECT_EQ(got.at("frames"), "9");
    EXPECT_EQ(got.at("auc"), "0.727891");
    EXPECT_EQ(got.at("precision20"), "0.857143");
    EXPECT_EQ(got.at("ao"), "0.722222");
    EXPECT_EQ(got.at("sr50"), "0.666667");
    EXPECT_EQ(got.at("sr75"), "0.666667");
    EXPECT_EQ(got.at("norm_precision"), "0.717087");
    EXPECT_EQ(got.at("absent"), "2");
    EXPECT_EQ(got.at("absent_right"), "0.500000");
    // The others: every present frame exact (overlap 1 is above every
    // threshold but 1: AUC 20/21), every absent frame right.
    for (size_t i = 1; i < kMixed.size(); ++i) {
        const std::map<std::string, std::string> row = Row(scores, "hand", kMixed[i].name);
        SCOPED_TRACE(kMixed[i].name);
        EXPECT_EQ(row.at("auc"), "0.952381");
        EXPECT_EQ(row.at("precision20"), "1.000000");
        EXPECT_EQ(row.at("ao"), "1.000000");
        EXPECT_EQ(row.at("sr75"), "1.000000");
        EXPECT_EQ(row.at("norm_precision"), "1.000000");
        EXPECT_EQ(row.at("absent"), std::to_string(kMixed[i].seq.absent.size()));
        EXPECT_EQ(row.at("absent_right"), "1.000000");
    }
    // The tables say what the new columns are, and the report shows them.
    EXPECT_NE(report.out.find("AO"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("absent"), std::string::npos) << report.out;
    const std::string html = ReadFile(mDir / "report" / "report.html");
    EXPECT_NE(html.find("got10k/val/GOT-10k_Val_000001"), std::string::npos);
    EXPECT_NE(html.find("AO"), std::string::npos);
}

TEST_F(DatasetsTest, TheResetProtocolReportsExpectedAverageOverlapAndBurnInAccuracy)
{
    const fs::path root = MixedRoot();
    const fs::path out = mDir / "out";
    const RunResult eval =
        Run({"eval", root.string(), "--protocol", "reset", "--trackers", "kcf,mosse", "--out", out.string()});
    ASSERT_EQ(eval.exitCode, 0) << eval.err;
    EXPECT_NE(eval.out.find("EAO"), std::string::npos) << eval.out;
    EXPECT_NE(eval.out.find("acc all"), std::string::npos) << eval.out;
    const std::vector<std::string> header = CsvFields(Lines(ReadFile(out / "scores.csv")).at(0));
    for (const char *column : {"accuracy", "accuracy_burnin", "eao"}) {
        EXPECT_LT(Column(header, column), header.size()) << column;
    }
}

TEST_F(DatasetsTest, SequencesOfOneFolderNameNeverShareAResultFile)
{
    MakeSequence(mDir / "sets" / "dupA" / "seqC", 8, 2, "", 3);
    MakeSequence(mDir / "sets" / "dupB" / "seqC", 8, 3, "", 4);
    const fs::path out = mDir / "out";
    const RunResult refused =
        Run({"eval", (mDir / "sets" / "dupA" / "seqC").string(), (mDir / "sets" / "dupB" / "seqC").string(),
             "--trackers", "kcf", "--out", out.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "votrack: " + (mDir / "sets" / "dupA" / "seqC").string() + " and " +
                               (mDir / "sets" / "dupB" / "seqC").string() +
                               " both write results/<tracker>/seqC.txt: give the folder that holds both, so that "
                               "each is named by its path below it\n");
    EXPECT_FALSE(fs::exists(out));

    const RunResult apart = Run({"eval", (mDir / "sets").string(), "--trackers", "kcf", "--out", out.string()});
    ASSERT_EQ(apart.exitCode, 0) << apart.err;
    const std::string a = ReadFile(out / "results" / "kcf" / "dupA" / "seqC.txt");
    const std::string b = ReadFile(out / "results" / "kcf" / "dupB" / "seqC.txt");
    EXPECT_EQ(a.substr(0, 12), "31,41,24,24\n");
    EXPECT_NE(a, b);
    const std::string scores = ReadFile(out / "scores.csv");
    EXPECT_NE(scores.find("kcf,dupA/seqC,8,"), std::string::npos) << scores;
    EXPECT_NE(scores.find("kcf,dupB/seqC,8,"), std::string::npos) << scores;
}

// OTB's ground truth of the square for `frames` frames, line `replaced` (1-based) replaced by `line`.
std::string BoxLinesFor(int frames, int replaced, const std::string &line)
{
    std::string text;
    for (int i = 0; i < frames; ++i) {
        text += i + 1 == replaced ? line + "\n" : SquareLine(i, 2);
    }
    return text;
}

// Every command that reads a sequence refuses the same input with the same message.
TEST_F(DatasetsTest, TruncatedFramesAndMisfitGroundTruthAreRefusedAlikeEverywhere)
{
    const fs::path seq = mDir / "seq";
    WriteLayoutSequence(mDir, {Layout::Otb, "seq", 6, 2, {}});
    const fs::path jpeg = seq / "img" / "0004.jpg";
    const std::string whole = ReadFile(jpeg);

    const struct {
        const char *what;
        bool live; // live reads its frames as it shows them: after its display opens
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {"truncated frame", false, [&] { WriteText(jpeg, whole.substr(0, whole.size() / 2)); },
         jpeg.string() + ": the JPEG ends before its end-of-image marker (truncated?)"},
        {"box outside", true, [&] { WriteText(seq / "groundtruth_rect.txt", BoxLinesFor(6, 3, "400,10,5,5")); },
         (seq / "groundtruth_rect.txt").string() +
             ":3: the box 400,10,5,5 lies wholly outside the 160x120 frame (is it the ground truth of this input?)"},
        {"truth too long", true, [&] { WriteText(seq / "groundtruth_rect.txt", BoxLinesFor(7, -1, "")); },
         (seq / "groundtruth_rect.txt").string() + ": 7 boxes for 6 frames in " + (seq / "img").string()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(jpeg, whole);
        WriteText(seq / "groundtruth_rect.txt", BoxLinesFor(6, -1, ""));
        c.spoil();
        std::vector<std::vector<std::string>> commands = {
            {"replay", seq.string(), "--touch", "gt", "--out", (mDir / "out").string()},
            {"eval", seq.string(), "--trackers", "kcf", "--out", (mDir / "out").string()},
            {"alone", seq.string(), "--trackers", "vo-alone", "--out", (mDir / "out").string()},
        };
        if (c.live) {
            commands.push_back({"live", seq.string()});
        }
        for (const std::vector<std::string> &args : commands) {
            const RunResult r = Run(args);
            EXPECT_EQ(r.exitCode, 1) << args[0];
            EXPECT_EQ(r.err, "votrack: " + c.message + "\n") << args[0];
            // Nothing of a result: a frame found truncated stops eval's run where it is met.
            EXPECT_FALSE(fs::exists(mDir / "out" / "eval.json")) << args[0];
            EXPECT_FALSE(fs::exists(mDir / "out" / "summary.html")) << args[0];
            fs::remove_all(mDir / "out");
        }
    }
}

} // namespace
} // namespace votrack_test
