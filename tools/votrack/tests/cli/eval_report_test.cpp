// votrack eval and report on sequences made here: the result files, the
// robustness protocols, workers and shards giving what a serial run gives,
// results of another toolkit joining a report, what eval.json records of the
// run, and an interrupted run resumed.
#include "cli_fixture.h"
#include "eval_sequences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <thread>

namespace votrack_test {
namespace {

using votrack_cli::ReadFile;
using votrack_cli::RunResult;

// Adds two helpers to the shared CLI fixture: one builds a standard set of input sequences, the
// other turns an output folder into a map that can be compared. The tests run votrack into folders
// below mDir and then check its exit code, its printed text and the files it left. Two runs count
// as the same when their maps are equal and their scores.csv files match byte for byte.
class EvalReportTest : public votrack_cli::VotrackCliTest {
protected:
    // seqs/a (SV,OCC), seqs/b (SV), seqs/c (no attributes file).
    fs::path ThreeSequences(int frames)
    {
        // The codes overlap: SV is in a and b, OCC in a alone. The attribute counts of 2 and 1
        // that the report test looks for come from here, so a change to these codes must be made
        // there too.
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
        // Keys keep the leading "results/" but not `dir` itself, so runs written to different
        // output folders can be compared with ==.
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
                    // Finds the first and third commas. In the header "frame,ms,cpuMs,timed,..."
                    // they are at 5 and 14, so "frame" and ",timed,..." are kept and the two time
                    // columns go. An empty line has no comma at all, and substr would then throw.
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
            // One line per frame, the last one ended by a newline as well: 10 frames give 10
            // newlines.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << boxes;
            const std::string csv = ReadFile(out / "results" / tracker / (std::string(sequence) + ".csv"));
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The trailing comma of the prefix leaves room for further columns after confidence.
            EXPECT_EQ(csv.rfind("frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,", 0), 0u) << csv;
        }
    }
    // The first line is 12 characters long with its newline, so this pins the whole first box,
    // separators included.
    EXPECT_EQ(ReadFile(out / "results" / "kcf" / "a.txt").substr(0, 12), "31,41,24,24\n");
    // The values of the event, mode and modeName columns, side by side as in the header.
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
    // The report goes to a folder of its own, so the scores.csv that eval wrote is still there to
    // compare with.
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(ReadFile(mDir / "report" / "scores.csv"), ReadFile(out / "scores.csv"));
}

TEST_F(EvalReportTest, WorkersWriteWhatASerialRunWrites)
{
    const fs::path seqs = ThreeSequences(8);
    const RunResult serial = Run({"eval", seqs.string(), "--protocol", "tre", "--trackers", "ours,kcf", "--jobs", "1",
                                  "--out", (mDir / "serial").string()});
    // Asserted rather than expected: without a good serial run there is nothing to hold the
    // parallel one against.
    ASSERT_EQ(serial.exitCode, 0) << serial.err;
    const RunResult parallel = Run({"eval", seqs.string(), "--protocol", "tre", "--trackers", "ours,kcf", "--jobs", "5",
                                    "--out", (mDir / "parallel").string()});
    ASSERT_EQ(parallel.exitCode, 0) << parallel.err;
    const auto serialFiles = Results(mDir / "serial");
    // TRE starts one run at each frame, so 8 frames give 8 starts, and 2 x 3 x 8 x 2 = 96 files.
    // The count is checked before the comparison because two empty maps would be equal too.
    EXPECT_EQ(serialFiles.size(), 2u * 3u * 8u * 2u); // trackers x sequences x TRE starts x (txt, csv)
    // Compared inside EXPECT_TRUE, so a failure does not print both maps with the full text of
    // every file.
    EXPECT_TRUE(serialFiles == Results(mDir / "parallel"));
    EXPECT_EQ(ReadFile(mDir / "serial" / "scores.csv"), ReadFile(mDir / "parallel" / "scores.csv"));
}

TEST_F(EvalReportTest, ShardsMergedAreTheWholeRun)
{
    const fs::path seqs = ThreeSequences(8);
    const std::vector<std::string> common{"eval", seqs.string(), "--trackers", "ours,mosse", "--no-progress"};
    // Runs the common evaluation into its own folder with extra options. It uses EXPECT, not
    // ASSERT, because a fatal gtest assertion cannot be used in a function that returns a value.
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
    // The sequence heading in the printed report shows which sequences a shard took: a falls to
    // shard 1/2, b to shard 2/2.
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
    // The union of both shards' files must equal the whole run's: a file that neither shard made,
    // or one the whole run lacks, makes the maps differ.
    shards.insert(more.begin(), more.end());
    EXPECT_TRUE(shards == Results(mDir / "whole"));

    // --only: the rows of those sequences, as in the whole run.
    const RunResult only = Run({"report", (mDir / "whole").string(), "--only", "c,b", "--out", (mDir / "bc").string()});
    ASSERT_EQ(only.exitCode, 0) << only.err;
    std::string expected;
    std::istringstream whole(ReadFile(mDir / "whole" / "scores.csv"));
    // Builds the expected file from the whole run by dropping the rows whose sequence column is a.
    // The order stays that of the whole run, so giving --only as "c,b" must not reorder the rows.
    for (std::string line; std::getline(whole, line);) {
        if (line.find(",a,") == std::string::npos) {
            expected += line + "\n";
        }
    }
    EXPECT_EQ(ReadFile(mDir / "bc" / "scores.csv"), expected);
    EXPECT_NE(only.out.find("overall (2 sequences"), std::string::npos) << only.out;

    // A shard missing is refused, naming it; shards of two builds are
    // merged with the builds named, in red on the page.
    run("third1", {"--shard", "1/3"});
    run("third2", {"--shard", "2/3"});
    const RunResult part =
        Run({"report", (mDir / "third1").string(), (mDir / "third2").string(), "--out", (mDir / "part").string()});
    // Two of three shards are a failure, not a smaller report: the exit code is 1, the message
    // gives each folder with the shard it holds, and no scores.csv is written.
    EXPECT_EQ(part.exitCode, 1);
    EXPECT_NE(part.err.find("shard 3/3 is missing: the folders hold only 1/3 (" + (mDir / "third1").string() +
                            "), 2/3 (" + (mDir / "third2").string() + ")"),
              std::string::npos)
        << part.err;
    EXPECT_FALSE(fs::exists(mDir / "part" / "scores.csv"));
    // Changes only the commit recorded in shard2's manifest and leaves its result files alone.
    // That is why the mixed merge must still give the whole run's scores. It has to come after the
    // merge above, which takes the shards as they were made.
    nlohmann::json manifest = nlohmann::json::parse(ReadFile(mDir / "shard2" / "eval.json"));
    manifest["provenance"]["commit"] = "0123456789abcdef0123456789abcdef01234567";
    WriteText(mDir / "shard2" / "eval.json", manifest.dump(2));
    const RunResult mixed =
        Run({"report", (mDir / "shard1").string(), (mDir / "shard2").string(), "--out", (mDir / "mixed").string()});
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_NE(mixed.err.find("warning: the folders were made by different builds"), std::string::npos) << mixed.err;
    EXPECT_NE(mixed.err.find("of 0123456789abcdef0123456789abcdef01234567 (" + (mDir / "shard2").string() + ")"),
              std::string::npos)
        << mixed.err;
    EXPECT_NE(ReadFile(mDir / "mixed" / "report.html").find("<p class=\"warning\">the folders were made by"),
              std::string::npos);
    EXPECT_EQ(ReadFile(mDir / "mixed" / "scores.csv"), ReadFile(mDir / "whole" / "scores.csv"));
}

TEST_F(EvalReportTest, RobustnessAndResetProtocolsDrawTheirPlots)
{
    MakeSequence(mDir / "seq", 10, 2, "FM");
    // One row per protocol. On 10 frames, TRE pools 10 + 9 + ... + 1 = 55 frames, since a run
    // starting at frame k has only the frames from k on. SRE pools 12 x 10 = 120, since each of
    // its runs covers the whole sequence. Reset makes a single run.
    const struct {
        const char *protocol;
        size_t runs;
        std::vector<const char *> files;
        // The text that follows "seq (10 frames, 160x120" in the printed heading.
        const char *title;
        // Null where the page must have no such caption at all, as for reset.
        const char *strip; // which run the strip shows
    } cases[] = {
        // The frames of all runs pooled: TRE's from frames 1..10, SRE's all from frame 1.
        {"tre",
         10,
         {"success.png", "precision.png", "seq-success.png", "attribute-FM-success.png"},
         "; 10 TRE runs, 55 frames pooled)",
         "run seq_01 (1 of 10, from frame 1)"},
        {"sre",
         12,
         {"success.png", "precision.png", "seq-precision.png"},
         "; 12 SRE runs, 120 frames pooled)",
         "run seq_01 (1 of 12, from frame 1)"},
        {"reset", 1, {"ar.png", "failures.png", "attribute-FM-ar.png"}, ", reset protocol)", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        const fs::path out = mDir / c.protocol;
        const RunResult run = Run(
            {"eval", (mDir / "seq").string(), "--protocol", c.protocol, "--trackers", "kcf", "--out", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("seq (10 frames, 160x120") + c.title), std::string::npos) << run.out;
        const std::string html = ReadFile(out / "report.html");
        // Checks both directions in one comparison. With a strip text the full caption must be on
        // the page; with null only the caption's fixed beginning is searched, and it must be
        // absent. The inner conditional keeps a null pointer out of std::string.
        EXPECT_EQ(html.find("<p class=\"run\">Frames and boxes of " + std::string(c.strip ? c.strip : "")) !=
                      std::string::npos,
                  c.strip != nullptr);
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(out / "results" / "kcf")) {
            names.insert(entry.path().filename().string());
        }
        // Each run leaves a .txt and a .csv: 20 files for TRE, 24 for SRE, 2 for reset.
        EXPECT_EQ(names.size(), 2 * c.runs);
        for (const char *file : c.files) {
            // imread gives an empty Mat both for a missing file and for one it cannot decode, so
            // this checks that the plot is a readable picture, not just that it exists.
            EXPECT_FALSE(cv::imread((out / file).string()).empty()) << file;
        }
    }
    // A TRE run holds the frames from its start on.
    const std::string last = ReadFile(mDir / "tre" / "results" / "kcf" / "seq_10.txt");
    // Run 10 starts at frame 10, the last, so it holds one box. The target starts at x = 31 and
    // moves 2 pixels a frame: 31 + 9 x 2 = 49.
    EXPECT_EQ(last, "49,41,24,24\n");
}

TEST_F(EvalReportTest, ResultsOfAnotherToolkitJoinTheReport)
{
    MakeSequence(mDir / "seq", 6, 2, "");
    const fs::path out = mDir / "out";
    ASSERT_EQ(Run({"eval", (mDir / "seq").string(), "--trackers", "kcf", "--out", out.string()}).exitCode, 0);
    // Boxes only, tab-separated, one lost frame: as other toolkits write them.
    fs::create_directories(out / "results" / "OtherNet");
    // Six lines for six frames, the second all zeros for the lost one. The stream is a temporary,
    // closed at the end of this statement, so the file is complete before the report reads it. No
    // .csv is written beside it: the boxes alone must be enough.
    std::ofstream(out / "results" / "OtherNet" / "seq.txt") << "31\t41\t24\t24\n0\t0\t0\t0\n35\t41\t24\t24\n"
                                                            << "37\t41\t24\t24\n39\t41\t24\t24\n41\t41\t24\t24\n";
    const RunResult report = Run({"report", out.string(), "--out", (mDir / "report").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string scores = ReadFile(mDir / "report" / "scores.csv");
    // Five frames exact (AUC 20/21 each), one lost: AUC 5/6 of 20/21, P@20 5/6.
    EXPECT_NE(scores.find("OtherNet,seq,6,0.793651,0.833333,"), std::string::npos) << scores;
    EXPECT_NE(ReadFile(mDir / "report" / "report.html").find("OtherNet"), std::string::npos);

    // The sequence folder is an input, not the output of an eval, so report must turn it down by
    // name of the file it lacks.
    const RunResult missing = Run({"report", (mDir / "seq").string()});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_NE(missing.err.find("holds no eval.json"), std::string::npos) << missing.err;
}

// A git commit's 40 hex digits, or "unknown" outside a git tree, then
// "-dirty" when the tree had changes.
bool IsCommit(std::string text)
{
    const std::string dirty = "-dirty";
    // The size must be strictly greater, so a bare "-dirty" is not cut down to nothing. What is
    // left is judged by the same rule as an unmarked commit, so "unknown-dirty" passes too.
    if (text.size() > dirty.size() && text.compare(text.size() - dirty.size(), dirty.size(), dirty) == 0) {
        text.erase(text.size() - dirty.size());
    }
    // Lower-case digits only: a hash in capitals fails.
    return text == "unknown" || (text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos);
}

// "2027-01-04T06:09:44Z": digits where the pattern has 0.
bool IsUtcTime(const std::string &text)
{
    const std::string pattern = "0000-00-00T00:00:00Z";
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // A 0 in the pattern stands for any digit and every other character must match itself.
        // Only the shape is checked, not the ranges, so a month of 99 would pass. The cast is
        // needed because isdigit is undefined for negative char values.
        if (pattern[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

TEST_F(EvalReportTest, EvalJsonAndTheReportSayWhatMadeTheResults)
{
    MakeSequence(mDir / "seq", 6, 2, "");
    const fs::path out = mDir / "out";
    ASSERT_EQ(
        Run({"eval", (mDir / "seq").string(), "--trackers", "mosse", "--jobs", "3", "--out", out.string()}).exitCode,
        0);
    // at() throws on a missing key, so an absent field fails the test instead of being read as
    // null.
    const nlohmann::json p = nlohmann::json::parse(ReadFile(out / "eval.json")).at("provenance");
    EXPECT_EQ(p.at("version"), "2.0.0");
    EXPECT_TRUE(IsCommit(p.at("commit").get<std::string>())) << p.at("commit");
    // The command line is recorded as the program's path and its arguments, joined by single
    // spaces in the order given.
    EXPECT_EQ(p.at("commandLine"), std::string(VOTRACK_BINARY) + " eval " + (mDir / "seq").string() +
                                       " --trackers mosse --jobs 3 --out " + out.string());
    // `jobs` is the number asked for, `workers` the number used: one tracker on one sequence is a
    // single run, so 3 jobs come down to 1 worker.
    EXPECT_EQ(p.at("jobs"), 3);
    EXPECT_EQ(p.at("workers"), 1); // one run
    EXPECT_GE(p.at("cores").get<int>(), 1);
    // Only the number of load values is pinned, as the values themselves depend on the machine.
    EXPECT_EQ(p.at("loadStarted").size(), 3u);
    EXPECT_EQ(p.at("loadEnded").size(), 3u);
    EXPECT_TRUE(IsUtcTime(p.at("started").get<std::string>())) << p.at("started");
    EXPECT_TRUE(IsUtcTime(p.at("ended").get<std::string>())) << p.at("ended");
    const std::string results = ReadFile(out / "results.txt");
    EXPECT_NE(results.find("made by: libVoTracking 2.0.0, source commit " + p.at("commit").get<std::string>()),
              std::string::npos)
        << results;
    EXPECT_NE(ReadFile(out / "report.html").find("<h2>Provenance</h2>"), std::string::npos);
    // The counterpart of the marked case below: one worker can never exceed the cores, of which
    // there is at least one, so no column has the star.
    EXPECT_EQ(results.find("cpu ms*"), std::string::npos) << results;

    // Times taken with more workers than cores are marked, and the mark explained.
    nlohmann::json manifest = nlohmann::json::parse(ReadFile(out / "eval.json"));
    // Writes 8 workers on 4 cores into the manifest, so the case does not depend on the machine
    // running the test. It works because report takes these numbers from eval.json.
    manifest["provenance"]["workers"] = 8;
    manifest["provenance"]["cores"] = 4;
    WriteText(out / "eval.json", manifest.dump(2));
    const RunResult report = Run({"report", out.string(), "--out", (mDir / "report").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("med cpu ms* p99 cpu ms*"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("* times taken with more worker processes than cores (8 workers on 4 cores)"),
              std::string::npos)
        << report.out;
    EXPECT_NE(ReadFile(mDir / "report" / "report.html").find("median cpu ms*"), std::string::npos);
}

// votrack in the background, its output into files of the test's folder.
pid_t StartVotrack(const std::vector<std::string> &args, const fs::path &dir)
{
    // The words own the text that argv points into. They are built before the fork, and the child
    // has its own copy of them until execv replaces it.
    std::vector<std::string> words{VOTRACK_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    const std::string out = (dir / "bg-stdout.txt").string(), err = (dir / "bg-stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (std::string &word : words) {
            argv.push_back(word.data());
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // O_TRUNC matters because the files are used again for each signal: messages left by an
        // earlier run would otherwise satisfy the checks of a later one.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, 1);
        dup2(errFd, 2);
        // execv keeps the process id, so the pid returned to the test is votrack's own, the one in
        // the name of its partial folder.
        execv(VOTRACK_BINARY, argv.data());
        // Reached only when execv fails. _exit ends the child at once, without running the exit
        // handlers and buffered output it inherited from the test program.
        _exit(127);
    }
    return pid;
}

// The first run whose result files are all written: every tracker's .csv
// comes after its .txt, and the last tracker's after the first's.
bool SomeRunComplete(const fs::path &resultsOfLastTracker)
{
    // The folder does not exist until the run has got that far. With an error code the iterator is
    // then simply at its end, where the other form would throw, and the caller polls again.
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(resultsOfLastTracker, ec)) {
        if (entry.path().extension() == ".csv") {
            return true;
        }
    }
    return false;
}

// The run's partial folder is no longer locked: none of its processes, the
// workers included, is left.
bool Unlocked(const fs::path &stage)
{
    // A flock belongs to the open file description, which forked processes share, so it lasts
    // until the last of them has closed it or ended. This open makes a new description, which
    // therefore competes with theirs. LOCK_NB makes the attempt fail at once instead of waiting,
    // and a folder that cannot be opened counts as not unlocked.
    const int fd = open(stage.c_str(), O_RDONLY | O_DIRECTORY);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) {
        // Closing also gives up the lock just taken, so the test does not itself keep the folder
        // locked for the next votrack run.
        close(fd);
    }
    return free;
}

TEST_F(EvalReportTest, ASignalStopsEveryWorkerAndResumeGivesTheUninterruptedRun)
{
    // 30 frames give 30 TRE starts, so 30 x 3 x 2 = 180 runs for two workers. The signal must
    // arrive while some are still to do; a run that had finished would exit with 0 and leave no
    // partial folder.
    const fs::path seqs = ThreeSequences(30);
    const std::vector<std::string> common{"eval", seqs.string(), "--trackers", "ours,kcf",     "--protocol",
                                          "tre",  "--jobs",      "2",          "--no-progress"};
    // Extra options go after the common ones, which lets a test override one of them by giving it
    // again.
    auto with = [&](const fs::path &out, std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.push_back("--out");
        args.push_back(out.string());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    ASSERT_EQ(Run(with(mDir / "whole", {})).exitCode, 0);

    // The exit codes follow the shell's rule of 128 plus the signal number: 128 + 15 = 143 for
    // SIGTERM, 128 + 2 = 130 for SIGINT.
    const struct {
        int signal;
        int exitCode;
    } signals[] = {{SIGTERM, 143}, {SIGINT, 130}};
    // Both rounds write to the same folder, so the second finds what the first left behind.
    const fs::path out = mDir / "out";
    fs::path earlier;
    for (const auto &c : signals) {
        SCOPED_TRACE(c.signal);
        // Only the parent gets the signal: it must hand it on to its workers.
        const pid_t pid = StartVotrack(with(out, {}), mDir);
        // Named after the parent's pid, so each round has its own folder. It holds the results
        // until the evaluation is complete.
        const fs::path stage = out / (".partial-" + std::to_string(pid));
        // A limit for the wait, so a votrack that never finishes a run makes the test fail instead
        // of hang. The steady clock is not moved by changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // kcf is the last tracker of the list, so its first .csv means at least one run is whole.
        // Without that, the resumed evaluation might have nothing to go on from and the
        // resumedRuns check at the end could fail.
        while (!SomeRunComplete(stage / "results" / "kcf") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, c.signal);
        int status = 0;
        // Waits for the parent only; its workers are not children of the test, which is why the
        // lock is used to tell whether they are gone.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string err = ReadFile(mDir / "bg-stderr.txt");
        // False if the signal itself killed the process: votrack has to catch it, tidy up and exit
        // on its own.
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << err;
        EXPECT_NE(err.find("interrupted by " + std::string(c.signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(" runs complete, their results in " + stage.string() + "; `"), std::string::npos) << err;
        EXPECT_NE(err.find(" --resume` goes on from them"), std::string::npos) << err;
        EXPECT_TRUE(fs::is_directory(stage));
        // Asked directly after waitpid, with no grace period, so the parent must not exit before
        // its workers have ended.
        EXPECT_TRUE(Unlocked(stage));
        // An interrupted run must not leave the manifest in the output folder, where report would
        // take it for a finished evaluation.
        EXPECT_FALSE(fs::exists(out / "eval.json"));
        // A run without --resume removes the partial results it finds.
        if (!earlier.empty()) {
            // Only from the second round on: the SIGINT run removes what the SIGTERM run left, and
            // says so.
            EXPECT_NE(err.find("votrack: removed " + earlier.string() + ", the partial results of an interrupted run"),
                      std::string::npos)
                << err;
            EXPECT_FALSE(fs::exists(earlier));
        }
        // After the loop this is the SIGINT run's folder, the one that --resume must pick up.
        earlier = stage;
    }
    // --resume refuses another evaluation's partial results, and goes on
    // from this one's.
    const RunResult other = Run(with(out, {"--resume", "--protocol", "sre"}));
    // The second --protocol overrides the common one, so the run asks for sre over partial results
    // of tre. The refusal must also leave the partial folder in place, since the next run resumes
    // from it.
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.err.find("it ran protocol tre, this run sre; run without --resume to start afresh"),
              std::string::npos)
        << other.err;

    const RunResult resumed = Run(with(out, {"--resume"}));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("votrack: resuming from " + earlier.string() + ": "), std::string::npos) << resumed.err;
    // Equal files alone would also come from starting afresh; the resumedRuns check below shows
    // that finished runs were really taken over.
    EXPECT_TRUE(Results(out) == Results(mDir / "whole"));
    EXPECT_EQ(ReadFile(out / "scores.csv"), ReadFile(mDir / "whole" / "scores.csv"));
    EXPECT_GT(nlohmann::json::parse(ReadFile(out / "eval.json")).at("provenance").at("resumedRuns").get<int>(), 0);
    // A completed evaluation leaves no partial folder behind, neither its own nor the one it
    // resumed from.
    for (const auto &entry : fs::directory_iterator(out)) {
        EXPECT_NE(entry.path().filename().string().rfind(".partial-", 0), 0u) << entry.path();
    }
}

// The picture of an <img> of the page by its alt text.
cv::Mat EmbeddedPicture(const std::string &html, const std::string &alt)
{
    const std::string marker = "<img alt=\"" + alt + "\"";
    const std::string data = "base64,";
    const size_t img = html.find(marker);
    // A missing image is passed on as npos, so one test below covers both a missing <img> and one
    // without base64 data.
    const size_t from = img == std::string::npos ? img : html.find(data, img);
    if (from == std::string::npos) {
        return cv::Mat();
    }
    const size_t end = html.find('"', from);
    // A character's position in this string is its 6-bit value in base64.
    static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    unsigned value = 0;
    int bits = 0;
    // Stops at the closing quote or at the first padding character. The 2 or 4 bits then left over
    // are filler and are dropped.
    for (size_t i = from + data.size(); i < end && html[i] != '='; ++i) {
        // Each character adds 6 bits and a byte is taken whenever 8 are there. For "TW" the values
        // are 19 and 22: value = 19 x 64 + 22 = 1238 with 12 bits, 1238 >> 4 = 77 is the byte, and
        // 4 bits stay for the next one. Older bits shift out of the top of the unsigned value,
        // which does no harm, as at most the low 12 are needed.
        value = (value << 6) | static_cast<unsigned>(kDigits.find(html[i]));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>((value >> bits) & 0xff));
        }
    }
    // Gives an empty Mat when the bytes are not a picture, the same answer as for an image not
    // found, so the caller needs one check. The channels are in BGR order.
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

TEST_F(EvalReportTest, StripsDrawTheGroundTruthOverTheBoxes)
{
    MakeSequence(mDir / "seq", 6, 2, "");
    const fs::path out = mDir / "out";
    // Both start on the ground-truth box: on the first frame their boxes cover it.
    ASSERT_EQ(Run({"eval", (mDir / "seq").string(), "--trackers", "kcf,mosse", "--out", out.string()}).exitCode, 0);
    const cv::Mat strip = EmbeddedPicture(ReadFile(out / "report.html"), "seq frames");
    ASSERT_FALSE(strip.empty());
    // The first tile (160 x 120 frames drawn 150 high), the yellow of the ground truth on it.
    const cv::Mat first = strip(cv::Rect(0, 0, 200, 150));
    cv::Mat yellow;
    // The bounds are in BGR order: little blue, much green and red. They are a range rather than
    // one colour, so blended or compressed edges of the outline still count.
    cv::inRange(first, cv::Scalar(0, 190, 215), cv::Scalar(60, 255, 255), yellow);
    // Its outline of 24 x 24 pixels drawn 30 wide: about 100 pixels; 1 when hidden.
    EXPECT_GT(cv::countNonZero(yellow), 50);
}

// Frames the library's saliency or neural tracker cannot take are refused
// before any work, as replay refuses them; --scale fit brings the set within
// the limit by one factor.
TEST_F(EvalReportTest, FramesOverTheNeuralLimitAreRefusedUpFront)
{
    // MakeFrames returns the image folder; its parent is the sequence folder, where the ground
    // truth belongs.
    const fs::path big = MakeFrames("big/img", 3, cv::Size(800, 600)).parent_path();
    WriteText(big / "groundtruth_rect.txt", "41,41,24,24\n44,41,24,24\n47,41,24,24\n");
    // The accepted scale is 768 / 800 = 0.96, which makes the frames 768 x 576. Exit code 1 stands
    // for input that is refused, 2 for options that contradict each other.
    const struct {
        std::vector<std::string> options;
        int exitCode;
        const char *message; // on stderr; the run's note on stdout when it ran
    } cases[] = {
        {{"--config", "aiTracking=1"},
         1,
         "big: frames of 800x600 are larger than the 768 x 768 that the neural tracker (aiTracking=1) takes; "
         "give --scale fit to scale them to fit"},
        {{"--config", "saliencyTracking=1"},
         1,
         "big: frames of 800x600 are larger than the 768 x 768 that the saliency"},
        {{"--config", "aiTracking=1", "--scale", "fit"}, 0, "frames and boxes scaled by 0.96"},
        {{"--config", "aiTracking=1", "--scale", "fit", "--scale", "0.5"}, 2, "--scale fit and --scale F exclude"},
        // Without the library nothing takes the switches.
        {{"--config", "aiTracking=1", "--trackers", "kcf"}, 0, "big (3 frames, 800x600)"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"eval", big.string(), "--trackers", "ours", "--out", (mDir / "out").string()};
        // The case's options come last, so the --trackers kcf of the final case replaces the
        // "ours" given above.
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string options;
        for (const std::string &option : c.options) {
            options += " " + option;
        }
        SCOPED_TRACE(options);
        // Cleared before each case, so the check at the end sees only what this run made.
        fs::remove_all(mDir / "out");
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.message), std::string::npos) << run.out << run.err;
        // A refused run must not even create its output folder, which shows that the refusal comes
        // before any result is written.
        EXPECT_EQ(fs::exists(mDir / "out"), c.exitCode == 0);
    }
}

} // namespace
} // namespace votrack_test
