// votrack eval and report on sequences made here: the result files, the
// robustness protocols, workers and shards giving what a serial run gives,
// and results of another toolkit joining a report.
#include "cli_fixture.h"
#include "eval_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace votrack_test {
namespace {

using votrack_cli::ReadFile;
using votrack_cli::RunResult;

class EvalReportTest : public votrack_cli::VotrackCliTest {
protected:
    // seqs/a (SV,OCC), seqs/b (SV), seqs/c (no attributes file).
    fs::path ThreeSequences(int frames)
    {
        MakeSequence(mDir / "seqs" / "a", frames, 2, "SV,OCC", 3);
        MakeSequence(mDir / "seqs" / "b", frames, 3, "SV", 4);
        MakeSequence(mDir / "seqs" / "c", frames, 1, "", 5);
        return mDir / "seqs";
    }

    // Every file under `dir`/results by its path below it; the frame files
    // without their time columns (wall clock and CPU), which differ from run
    // to run.
    static std::map<std::string, std::string> Results(const fs::path &dir)
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::recursive_directory_iterator(dir / "results")) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::string text = votrack_cli::ReadFile(entry.path());
            if (entry.path().extension() == ".csv") {
                std::istringstream lines(text);
                std::string line, kept;
                while (std::getline(lines, line)) {
                    const size_t first = line.find(','), third = line.find(',', line.find(',', first + 1) + 1);
                    kept += line.substr(0, first) + line.substr(third) + "\n";
                }
                text = kept;
            }
            files[fs::relative(entry.path(), dir).string()] = text;
        }
        return files;
    }
};

TEST_F(EvalReportTest, ResultFilesHoldEveryFrameAndTheReportIsMadeOfThem)
{
    const fs::path seqs = ThreeSequences(10);
    const fs::path out = mDir / "out";
    const RunResult run = Run({"eval", seqs.string(), "--trackers", "ours,kcf", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char *tracker : {"ours", "kcf"}) {
        for (const char *sequence : {"a", "b", "c"}) {
            const fs::path boxes = out / "results" / tracker / (std::string(sequence) + ".txt");
            const std::string text = ReadFile(boxes);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << boxes;
            const std::string csv = ReadFile(out / "results" / tracker / (std::string(sequence) + ".csv"));
            EXPECT_EQ(csv.rfind("frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,", 0), 0u) << csv;
        }
    }
    EXPECT_EQ(ReadFile(out / "results" / "kcf" / "a.txt").substr(0, 12), "31,41,24,24\n");
    EXPECT_NE(ReadFile(out / "results" / "ours" / "a.csv").find(",start,4,touch,"), std::string::npos);
    // Attributes: a row per code, a plot per code; c has none and is in no row.
    EXPECT_NE(run.out.find("success AUC per attribute"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  OCC           1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  SV            2"), std::string::npos) << run.out;
    for (const char *name : {"attribute-SV-success.png", "attribute-OCC-success.png", "success.png", "report.html",
                             "eval.json", "scores.csv"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }

    // votrack report on the folder scores the same files the same way.
    const RunResult report = Run({"report", out.string(), "--out", (mDir / "report").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(ReadFile(mDir / "report" / "scores.csv"), ReadFile(out / "scores.csv"));
}

TEST_F(EvalReportTest, WorkersWriteWhatASerialRunWrites)
{
    const fs::path seqs = ThreeSequences(8);
    const RunResult serial = Run({"eval", seqs.string(), "--protocol", "tre", "--trackers", "ours,kcf", "--jobs", "1",
                                  "--out", (mDir / "serial").string()});
    ASSERT_EQ(serial.exitCode, 0) << serial.err;
    const RunResult parallel = Run({"eval", seqs.string(), "--protocol", "tre", "--trackers", "ours,kcf", "--jobs", "5",
                                    "--out", (mDir / "parallel").string()});
    ASSERT_EQ(parallel.exitCode, 0) << parallel.err;
    const auto serialFiles = Results(mDir / "serial");
    EXPECT_EQ(serialFiles.size(), 2u * 3u * 8u * 2u); // trackers x sequences x TRE starts x (txt, csv)
    EXPECT_TRUE(serialFiles == Results(mDir / "parallel"));
    EXPECT_EQ(ReadFile(mDir / "serial" / "scores.csv"), ReadFile(mDir / "parallel" / "scores.csv"));
}

TEST_F(EvalReportTest, ShardsMergedAreTheWholeRun)
{
    const fs::path seqs = ThreeSequences(8);
    const std::vector<std::string> common{"eval", seqs.string(), "--trackers", "ours,mosse", "--no-progress"};
    auto run = [&](const std::string &out, const std::vector<std::string> &more) {
        std::vector<std::string> args = common;
        args.push_back("--out");
        args.push_back((mDir / out).string());
        args.insert(args.end(), more.begin(), more.end());
        const RunResult outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return outcome;
    };
    run("whole", {});
    EXPECT_NE(run("shard1", {"--shard", "1/2"}).out.find("a (8 frames"), std::string::npos);
    const RunResult second = run("shard2", {"--shard", "2/2"});
    EXPECT_NE(second.out.find("b (8 frames"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("a (8 frames"), std::string::npos) << second.out;

    const RunResult merged =
        Run({"report", (mDir / "shard1").string(), (mDir / "shard2").string(), "--out", (mDir / "merged").string()});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(ReadFile(mDir / "merged" / "scores.csv"), ReadFile(mDir / "whole" / "scores.csv"));
    auto shards = Results(mDir / "shard1");
    const auto more = Results(mDir / "shard2");
    shards.insert(more.begin(), more.end());
    EXPECT_TRUE(shards == Results(mDir / "whole"));

    // --only: the rows of those sequences, as in the whole run.
    const RunResult only = Run({"report", (mDir / "whole").string(), "--only", "c,b", "--out", (mDir / "bc").string()});
    ASSERT_EQ(only.exitCode, 0) << only.err;
    std::string expected;
    std::istringstream whole(ReadFile(mDir / "whole" / "scores.csv"));
    for (std::string line; std::getline(whole, line);) {
        if (line.find(",a,") == std::string::npos) {
            expected += line + "\n";
        }
    }
    EXPECT_EQ(ReadFile(mDir / "bc" / "scores.csv"), expected);
    EXPECT_NE(only.out.find("overall (2 sequences"), std::string::npos) << only.out;
}

TEST_F(EvalReportTest, RobustnessAndResetProtocolsDrawTheirPlots)
{
    MakeSequence(mDir / "seq", 10, 2, "FM");
    const struct {
        const char *protocol;
        size_t runs;
        std::vector<const char *> files;
        const char *title;
    } cases[] = {
        {"tre", 10, {"success.png", "precision.png", "seq-success.png", "attribute-FM-success.png"}, "10 TRE runs"},
        {"sre", 12, {"success.png", "precision.png", "seq-precision.png"}, "12 SRE runs"},
        {"reset", 1, {"ar.png", "failures.png", "attribute-FM-ar.png"}, "reset protocol"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        const fs::path out = mDir / c.protocol;
        const RunResult run = Run(
            {"eval", (mDir / "seq").string(), "--protocol", c.protocol, "--trackers", "kcf", "--out", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("seq (10 frames, 160x120, ") + c.title), std::string::npos) << run.out;
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(out / "results" / "kcf")) {
            names.insert(entry.path().filename().string());
        }
        EXPECT_EQ(names.size(), 2 * c.runs);
        for (const char *file : c.files) {
            EXPECT_FALSE(cv::imread((out / file).string()).empty()) << file;
        }
    }
    // A TRE run holds the frames from its start on.
    const std::string last = ReadFile(mDir / "tre" / "results" / "kcf" / "seq_10.txt");
    EXPECT_EQ(last, "49,41,24,24\n");
}

TEST_F(EvalReportTest, ResultsOfAnotherToolkitJoinTheReport)
{
    MakeSequence(mDir / "seq", 6, 2, "");
    const fs::path out = mDir / "out";
    ASSERT_EQ(Run({"eval", (mDir / "seq").string(), "--trackers", "kcf", "--out", out.string()}).exitCode, 0);
    // Boxes only, tab-separated, one lost frame: as other toolkits write them.
    fs::create_directories(out / "results" / "OtherNet");
    std::ofstream(out / "results" / "OtherNet" / "seq.txt") << "31\t41\t24\t24\n0\t0\t0\t0\n35\t41\t24\t24\n"
                                                            << "37\t41\t24\t24\n39\t41\t24\t24\n41\t41\t24\t24\n";
    const RunResult report = Run({"report", out.string(), "--out", (mDir / "report").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string scores = ReadFile(mDir / "report" / "scores.csv");
    // Five frames exact (AUC 20/21 each), one lost: AUC 5/6 of 20/21, P@20 5/6.
    EXPECT_NE(scores.find("OtherNet,seq,6,0.793651,0.833333,"), std::string::npos) << scores;
    EXPECT_NE(ReadFile(mDir / "report" / "report.html").find("OtherNet"), std::string::npos);

    const RunResult missing = Run({"report", (mDir / "seq").string()});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_NE(missing.err.find("holds no eval.json"), std::string::npos) << missing.err;
}

} // namespace
} // namespace votrack_test
