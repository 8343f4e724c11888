/*
 * Plans an evaluation, runs its jobs in workers and publishes the results as one folder. Plan
 * checks the input and turns it into a manifest and a flat list of jobs, each pointing at its
 * sequence by index. RunEval drops the jobs an interrupted run has finished, writes the manifest
 * into a staging folder and lets the workers add their result files there. The report is then made
 * from those files, and the folder is committed last. On an interrupt the staging folder is kept,
 * so that a later run can go on from it.
 */
#include "eval/eval.h"

#include "analysis/evaluation.h"
#include "analysis/manifest.h"
#include "analysis/result_files.h"
#include "analysis/run_names.h"
#include "common/error.h"
#include "common/interrupt.h"
#include "common/progress.h"
#include "common/staged_folder.h"
#include "dataset/attributes.h"
#include "dataset/frame_player.h"
#include "dataset/ground_truth.h"
#include "dataset/sequence.h"
#include "dataset/truth_check.h"
#include "eval/eval_jobs.h"
#include "eval/eval_resume.h"
#include "eval/eval_workers.h"
#include "eval/protocols/start_shifts.h"
#include "eval/run_provenance.h"
#include "media/frame_scale.h"
#include "media/image_completeness.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Every sequence of the folders, refused when two would share a name (and so
// a result file).
std::vector<SequenceInfo> FindAll(const std::vector<std::string> &folders)
{
    std::vector<SequenceInfo> found;
    for (const std::string &folder : folders) {
        std::vector<SequenceInfo> more = FindSequences(folder);
        found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    // The folder goes with the name, so that a clash can be traced to its source.
    std::vector<NamedRun> names;
    for (const SequenceInfo &seq : found) {
        names.push_back(NamedRun{seq.name, seq.dir});
    }
    RefuseSharedRunNames(names);
    return found;
}

// Under the detection protocol, what the rows mean; the scale when not 1.
std::string ProtocolLegend(const EvalOptions &options)
{
    std::string text;
    if (options.scale != 1.0) {
        char line[80];
        std::snprintf(line, sizeof(line), "frames and boxes scaled by %g\n", options.scale);
        text += line;
    }
    if (options.protocol == Protocol::Detection) {
        text += options.detection.Describe() +
                ".\nThe library gets each result as the host's objects (odInfoValid 1 on detector frames, 0\n"
                "between) and scores on the frames it reports detection or smart-zoom tracking; hold: the last\n"
                "detection; re-init: the OpenCV tracker started afresh on each detection, updated between.\n";
    }
    return text;
}

std::string StartsLegend(const std::vector<StartShift> &shifts)
{
    if (shifts.size() < 2) {
        return "";
    }
    std::string text =
        "starts: " + std::to_string(shifts.size()) + " runs per sequence, the first box shifted by (dx,dy) pixels:";
    for (const StartShift &s : shifts) {
        text += " (" + std::to_string(s.dx) + "," + std::to_string(s.dy) + ")";
    }
    return text + "\n";
}

// The library's legend label: its name and the modes its switches turn on.
std::string LibraryLabel(const std::string &name, const Switches &switches)
{
    std::string modes;
    for (const char *key : Switches::kKeys) {
        // algoEnable is not a mode of its own and is left out. The others lose their ending, so
        // with only aiTracking on the label ends in "[ai]"; several are joined with "+" in the
        // order of kKeys.
        std::string mode = key;
        if (mode == "algoEnable" || switches.Get(mode) == 0) {
            continue;
        }
        const size_t suffix = mode.rfind("Tracking");
        if (suffix != std::string::npos && suffix > 0) {
            mode.erase(suffix);
        }
        modes += (modes.empty() ? "" : "+") + mode;
    }
    return name + " [" + (modes.empty() ? "no modes" : modes) + "]";
}

// The library's tracker that takes frames of at most 768 x 768, when the
// run has the library and its switches turn one on; empty otherwise (the
// alone trackers fit their frames themselves).
std::string NeuralTrackerInUse(const EvalOptions &options)
{
    if (std::find(options.trackers.begin(), options.trackers.end(), "ours") == options.trackers.end()) {
        return "";
    }
    // Saliency is tested first, so it is the one named when both switches are 1. The text goes
    // into the error message of ResolvedScale, which otherwise only asks whether it is empty.
    if (options.switches.Get("saliencyTracking") == 1) {
        return "the saliency tracker (saliencyTracking=1)";
    }
    if (options.switches.Get("aiTracking") == 1) {
        return "the neural tracker (aiTracking=1)";
    }
    return "";
}

// The scale of the run: frames too large for the library's neural limit
// are refused before any work, or with --scale fit brought within it by one
// factor for the whole set (chosen before the shard is, so every shard
// agrees and their results merge).
double ResolvedScale(const EvalOptions &options, const std::vector<SequenceInfo> &found)
{
    const std::string neural = NeuralTrackerInUse(options);
    double scale = options.scale;
    if (neural.empty()) {
        return scale;
    }
    for (const SequenceInfo &info : found) {
        // Only the first frame of a sequence is read, and it stands for the size of the rest.
        const cv::Mat first = ReadImageFile(info.frames.front());
        if (options.scaleFit) {
            // The smallest factor wins: if two sequences need 0.75 and 0.5, both run at 0.5.
            // Starting from options.scale means fitting can shrink the requested scale but never
            // enlarge it.
            scale = std::min(scale, FitNeuralLimit(first.size(), options.scale));
        } else if (!FitsNeuralLimit(ScaledSize(first.size(), scale))) {
            throw Error(NeuralLimitError(info.dir, ScaledSize(first.size(), scale), neural));
        }
    }
    return scale;
}

// sequences, truths and frameCounts are parallel, and EvalJob::sequence indexes all three. The
// boxes inside sequences stay unscaled, so running a job must take its boxes from truths.
struct Planned {
    std::vector<SequenceInfo> sequences;
    std::vector<SequenceTruth> truths; // scaled
    std::vector<int> frameCounts;
    Manifest manifest;
    std::vector<EvalJob> jobs;
};

// Every check of the input, before the long work starts; `options.scale`
// becomes the run's (--scale fit resolved).
Planned Plan(EvalOptions &options)
{
    const std::vector<SequenceInfo> found = FindAll(options.folders);
    options.scale = ResolvedScale(options, found);
    // The scale is now a plain number, and clearing the flag keeps later users of the options from
    // fitting it again.
    options.scaleFit = false;
    const std::vector<size_t> positions = ShardPositions(options.shard, found.size());
    if (positions.empty()) {
        throw Error("--shard " + options.shard.Describe() + ": no sequence falls to this shard (" +
                    std::to_string(found.size()) + " sequences)");
    }
    Planned plan;
    Manifest &m = plan.manifest;
    m.protocol = options.protocol;
    m.command = options.command;
    m.scale = options.scale;
    m.switches = options.switches.Describe();
    const std::vector<StartShift> shifts = StartShifts(options.starts, options.detection.seed);
    m.notes = ProtocolLegend(options) + StartsLegend(shifts);
    m.starts = static_cast<int>(shifts.size());
    m.shard = options.shard.Whole() ? "" : options.shard.Describe();
    // Built here only for their display names and released when Plan returns. They must come in
    // the order of options.trackers, because the loop pairs the two by index.
    const std::vector<std::unique_ptr<EvalTracker>> trackers = MakeEvalTrackers(options);
    for (size_t t = 0; t < trackers.size(); ++t) {
        const std::string name = trackers[t]->Name();
        m.trackers.push_back(ManifestTracker{
            options.trackers[t], name, options.trackers[t] == "ours" ? LibraryLabel(name, options.switches) : name});
    }
    for (size_t position : positions) {
        const SequenceInfo &info = found[position];
        // Checked against the original image size, so this has to come before the boxes are scaled
        // below.
        CheckTruth(info.truth, static_cast<int>(info.frames.size()), ReadImageFile(info.frames.front()).size(),
                   info.framesDir, TruthCoverage::EveryFrame);
        if (!info.truth.Present(0)) {
            throw Error(info.truth.source + ":1: the target is absent from the first frame, where the trackers start");
        }
        // The truth has to cover the whole sequence even when fewer frames are run: 500 frames
        // with maxFrames 100 are checked as 500 and run as 100. A maxFrames of 0 means no limit.
        int count = static_cast<int>(info.frames.size());
        if (options.maxFrames > 0) {
            count = std::min(count, options.maxFrames);
        }
        SequenceTruth truth = info.truth;
        for (Box &box : truth.boxes) {
            box = Box{box.x * options.scale, box.y * options.scale, box.width * options.scale,
                      box.height * options.scale};
        }
        // The size of a frame as prepared for the trackers. The runs are laid out on it and the
        // manifest records it, not the size of the files.
        const cv::Size size = EvalFrame(info, 1, options.scale).size();
        ManifestSequence seq;
        seq.name = info.name;
        seq.dir = info.dir;
        // The position in the full list and not within the shard, so it stays the same however the
        // set is divided.
        seq.index = static_cast<int>(position);
        seq.frames = count;
        seq.width = size.width;
        seq.height = size.height;
        seq.attributes = info.attributes;
        seq.layout = LayoutName(info.layout);
        seq.framesDir = info.framesDir;
        seq.truthPath = info.truthPath;
        for (const RunStart &run : SequenceRuns(options.protocol, info.name, truth.boxes, count, size, shifts)) {
            seq.runs.push_back(ManifestRun{run.name, run.firstFrame, run.start});
            // plan.sequences.size() is the index this sequence is about to get, so the jobs must
            // be added before the push_back of the sequence below.
            plan.jobs.push_back(EvalJob{plan.sequences.size(), run});
        }
        m.sequences.push_back(seq);
        plan.sequences.push_back(info);
        plan.truths.push_back(truth);
        plan.frameCounts.push_back(count);
    }
    // Sequence names were checked in FindAll, but result files are named after runs, so the run
    // names of all sequences are checked together as well.
    std::vector<NamedRun> runs;
    for (const EvalJob &job : plan.jobs) {
        runs.push_back(NamedRun{job.run.name, plan.sequences[job.sequence].dir});
    }
    RefuseSharedRunNames(runs);
    return plan;
}

// Result files a stopped worker was writing when it stopped.
void RemovePartialFiles(const fs::path &resultsDir)
{
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(resultsDir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = kPartialSuffix;
        // The length test comes first because the subtraction would wrap around on a shorter name.
        // It also spares a file whose whole name is the suffix.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            fs::remove(entry.path(), ec);
        }
    }
}

// Where the partial results are and how to go on from them; and that the
// files in the output folder are not this run's, when an earlier run's are there.
std::string InterruptedMessage(int signal, const EvalOptions &options, const std::string &stage, size_t done,
                               size_t total)
{
    std::string text = "interrupted by " + SignalName(signal) + ": " + std::to_string(done) + " of " +
                       std::to_string(total) + " runs complete, their results in " + stage + "; `" +
                       options.commandLine + (options.resume ? "" : " --resume") + "` goes on from them";
    // A manifest that loads shows that an earlier run's files are in the output folder. Failing to
    // load one is the normal case for a first run and adds nothing to the message.
    try {
        const Manifest earlier = LoadManifest(options.outDir);
        text += "; the files in " + options.outDir + " are still those of an earlier run (protocol " +
                ProtocolName(earlier.protocol) + ")";
    } catch (const Error &) {
        // No complete earlier run there.
    }
    return text;
}

} // namespace

void ListSequences(const std::vector<std::string> &folders)
{
    // Uses the same search as a run, so folders with clashing sequence names are refused here too.
    std::fputs(FormatSequenceList(FindAll(folders)).c_str(), stdout);
}

void RunEval(const EvalOptions &given)
{
    KeepOpenCvOnThisThread();
    EvalOptions options = given;
    Planned plan = Plan(options);
    std::vector<std::string> runNames;
    for (const EvalJob &job : plan.jobs) {
        runNames.push_back(job.run.name);
    }
    plan.manifest.provenance = {StartProvenance(options.commandLine, options.jobs)};
    const ResumePoint resume = PrepareOutput(options.outDir, options.resume, plan.manifest, runNames);
    std::vector<size_t> todo;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        // An empty done list means there is nothing to resume and all jobs are due. Otherwise its
        // flags follow the order of plan.jobs, which is also that of runNames.
        if (resume.done.empty() || !resume.done[i]) {
            todo.push_back(i);
        }
    }
    // No more workers than jobs, and at least one even when nothing is left. With 10 jobs, 4 of
    // them done and jobs set to 8, this gives 6 workers.
    const int workers = std::max(1, std::min(options.jobs, static_cast<int>(todo.size())));
    // A reference into the manifest, so the changes made through it reach both writes of the
    // manifest. The vector must not grow or be replaced while it is in use.
    Provenance &provenance = plan.manifest.provenance.front();
    provenance.workers = workers;
    provenance.resumedRuns = static_cast<int>(plan.jobs.size() - todo.size());

    StagedFolder stage(options.outDir, resume.stage);
    const std::string resultsDir = (fs::path(stage.Path()) / kResultsFolder).string();
    for (const std::string &key : options.trackers) {
        std::error_code ec;
        fs::create_directories(fs::path(resultsDir) / key, ec);
        if (ec) {
            throw Error(resultsDir + "/" + key + ": cannot create the folder (" + ec.message() + ")");
        }
    }
    // Must happen before the workers start, or it could delete files they are still writing.
    RemovePartialFiles(resultsDir);
    // Written first, so that --resume can tell what an interrupted run was.
    stage.WriteFile(kManifestName, ManifestJson(plan.manifest));

    const InterruptScope interrupts;
    Progress progress("eval: " + std::to_string(plan.jobs.size()) + " runs, " + std::to_string(workers) + " workers",
                      static_cast<int>(plan.jobs.size()), options.progress && Progress::StderrIsTerminal());
    // Counts resumed runs as done, so the progress line and the interrupt message speak of the
    // whole evaluation and not only of this session.
    size_t done = plan.jobs.size() - todo.size();
    progress.Update(static_cast<int>(done));
    try {
        RunInWorkers(
            todo.size(), workers,
            [&](size_t k) {
                const EvalJob &job = plan.jobs[todo[k]];
                RunEvalJob(job, plan.sequences[job.sequence], plan.truths[job.sequence], plan.frameCounts[job.sequence],
                           options, resultsDir);
            },
            [&](size_t) { progress.Update(static_cast<int>(++done)); },
            [&](size_t k) { return plan.jobs[todo[k]].run.name; });
        progress.Finish();
        EndProvenance(provenance);
        // Replaces the manifest written before the work, now with the closing provenance. It
        // precedes the report, which loads the evaluation from this folder.
        stage.WriteFile(kManifestName, ManifestJson(plan.manifest));

        // The report reads the files just written, as votrack report reads them.
        if (options.writeReport) {
            WriteReport(LoadEvaluation({stage.Path()}), stage.Path(), options.report);
        }
        // Catches a signal that came after the last worker finished, for instance during the
        // report. Thrown inside the try block, it takes the same path as an interrupt of the
        // workers.
        if (InterruptSignal() != 0) {
            throw Interrupted(InterruptSignal(), "interrupted");
        }
    } catch (const Interrupted &e) {
        progress.Finish();
        // Keeps the partial results before the exception leaves and the stage is destroyed. The
        // new exception has the same signal but a message that says where the results are and how
        // to go on.
        stage.Keep();
        throw Interrupted(e.Signal(), InterruptedMessage(e.Signal(), options, stage.Path(), done, plan.jobs.size()));
    }
    // Reached only when nothing was thrown, so the output folder receives a finished evaluation.
    // Without a report the results are still committed, and only the closing line is left out.
    stage.Commit();
    if (!options.writeReport) {
        return;
    }
    std::printf("wrote %s, %s/ (per-frame results), %s and the plots\n", stage.Final("report.html").c_str(),
                stage.Final(kResultsFolder).c_str(), stage.Final("results.txt").c_str());
}

} // namespace votrack
