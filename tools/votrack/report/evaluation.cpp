/*
 * Turns the result folders of one or more evaluations into a single Evaluation: the merged
 * manifest, the scaled ground truth and a grid of scored cells. LoadEvaluation settles the tracker
 * list first, then loads the truth per sequence, then reads and scores the runs per tracker and
 * sequence. Rows of the grid follow the manifest's trackers; columns and truths follow its
 * sequences, so one index serves them all. PoolCells later folds chosen columns of a row into one
 * cell. Files that are missing or hold the wrong number of boxes end the load with an Error.
 */
#include "evaluation.h"

#include "error.h"
#include "ground_truth.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

std::vector<Box> ScaledTruth(const ManifestSequence &sequence, double scale)
{
    const std::string path = (fs::path(sequence.dir) / "groundtruth_rect.txt").string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        throw Error(path + ": the ground truth of " + sequence.name + " is gone (the folder was moved?)");
    }
    std::vector<Box> truth = LoadGroundTruth(path);
    // Too few boxes are refused because ScoreCell looks up a box by frame number without a bounds
    // check; surplus boxes are cut off below.
    if (static_cast<int>(truth.size()) < sequence.frames) {
        throw Error(path + ": " + std::to_string(truth.size()) + " boxes, but " + std::to_string(sequence.frames) +
                    " frames were evaluated");
    }
    truth.resize(static_cast<size_t>(sequence.frames));
    for (Box &box : truth) {
        // Position and size are both multiplied: at a scale of 0.5 a box at (100, 60) of 40 x 20
        // becomes one at (50, 30) of 20 x 10.
        box = Box{box.x * scale, box.y * scale, box.width * scale, box.height * scale};
    }
    return truth;
}

// Tracker folders under results/ the manifests do not name.
void AddForeignTrackers(const std::vector<std::string> &dirs, Manifest &manifest)
{
    for (const std::string &dir : dirs) {
        std::vector<std::string> keys;
        std::error_code ec;
        // With the error code, a folder that has no results below it gives an empty loop instead
        // of an exception.
        for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(dir) / kResultsFolder, ec)) {
            if (entry.is_directory()) {
                keys.push_back(entry.path().filename().string());
            }
        }
        // The order of a directory listing is unspecified; sorting keeps the table rows of these
        // trackers in the same order on every load.
        std::sort(keys.begin(), keys.end());
        for (const std::string &key : keys) {
            // The search also covers trackers added from earlier folders, so a key found in two
            // folders is added once.
            const bool known = std::any_of(manifest.trackers.begin(), manifest.trackers.end(),
                                           [&](const ManifestTracker &t) { return t.key == key; });
            if (!known) {
                manifest.trackers.push_back(ManifestTracker{key, key, key});
            }
        }
    }
}

RunResult ReadRun(const std::vector<std::string> &dirs, const ManifestTracker &tracker, const ManifestSequence &seq,
                  const ManifestRun &run)
{
    // The first folder that holds the run's files wins; later folders are not looked at.
    for (const std::string &dir : dirs) {
        const std::string trackerDir = (fs::path(dir) / kResultsFolder / tracker.key).string();
        if (!RunFilesExist(trackerDir, run.name)) {
            continue;
        }
        RunResult result{run.name, run.firstFrame, ReadRunFiles(trackerDir, run.name, run.firstFrame)};
        // Both ends count: a run from frame 21 of a 100-frame sequence must have 100 - 21 + 1 = 80
        // records.
        const int expected = seq.frames - run.firstFrame + 1;
        if (static_cast<int>(result.records.size()) != expected) {
            throw Error(trackerDir + "/" + run.name + ".txt: " + std::to_string(result.records.size()) + " boxes for " +
                        std::to_string(expected) + " frames");
        }
        return result;
    }
    throw Error(tracker.key + ": no results/" + tracker.key + "/" + run.name + ".txt in " + dirs.front() +
                (dirs.size() > 1 ? " or the other folders" : ""));
}

Cell ScoreCell(std::vector<RunResult> runs, const std::vector<Box> &truth)
{
    Cell cell;
    for (const RunResult &run : runs) {
        for (const FrameRecord &r : run.records) {
            // Frames count from 1 and the truth from 0, so frame 1 is scored against truth[0].
            const Box &gt = truth[static_cast<size_t>(r.frame - 1)];
            cell.scores.push_back(Score(r.hasBox ? &r.box : nullptr, gt));
            cell.tracked += r.tracking ? 1 : 0;
            if (r.timed) {
                cell.timedMs.push_back(r.ms);
            }
            // A failure adds no overlap, and events other than Failure and Tracked count towards
            // neither sum, though their frames are still scored above.
            if (r.event == FrameEvent::Failure) {
                ++cell.failures;
            } else if (r.event == FrameEvent::Tracked && r.hasBox) {
                ++cell.trackedAfterStart;
                cell.overlapSum += Iou(r.box, gt);
            }
        }
    }
    cell.frames = static_cast<int>(cell.scores.size());
    cell.success = SuccessCurve(cell.scores);
    cell.precision = PrecisionCurve(cell.scores);
    // Moved last, since the loop above reads the runs.
    cell.runs = std::move(runs);
    return cell;
}

} // namespace

Evaluation LoadEvaluation(const std::vector<std::string> &dirs)
{
    Evaluation evaluation;
    evaluation.dirs = dirs;
    std::vector<Manifest> manifests;
    for (const std::string &dir : dirs) {
        manifests.push_back(LoadManifest(dir));
    }
    evaluation.manifest = MergeManifests(manifests, dirs);
    AddForeignTrackers(dirs, evaluation.manifest);
    const Manifest &m = evaluation.manifest;
    for (const ManifestSequence &seq : m.sequences) {
        evaluation.truths.push_back(ScaledTruth(seq, m.scale));
    }
    for (const ManifestTracker &tracker : m.trackers) {
        std::vector<Cell> row;
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            std::vector<RunResult> runs;
            for (const ManifestRun &run : m.sequences[s].runs) {
                runs.push_back(ReadRun(dirs, tracker, m.sequences[s], run));
            }
            // Pushed in the order of the manifest's sequences, so cells[t][s] belongs to
            // truths[s].
            row.push_back(ScoreCell(std::move(runs), evaluation.truths[s]));
        }
        evaluation.cells.push_back(std::move(row));
    }
    return evaluation;
}

Cell PoolCells(const Evaluation &evaluation, size_t tracker, const std::vector<size_t> &positions)
{
    Cell pooled;
    std::vector<std::vector<double>> success, precision;
    for (size_t s : positions) {
        const Cell &cell = evaluation.cells[tracker][s];
        // Curves are averaged, so a short sequence weighs as much as a long one, while the counts
        // and the overlap sum are added up, so long sequences weigh more in ratios taken from
        // them.
        success.push_back(cell.success);
        precision.push_back(cell.precision);
        pooled.frames += cell.frames;
        pooled.tracked += cell.tracked;
        pooled.timedMs.insert(pooled.timedMs.end(), cell.timedMs.begin(), cell.timedMs.end());
        pooled.failures += cell.failures;
        pooled.trackedAfterStart += cell.trackedAfterStart;
        pooled.overlapSum += cell.overlapSum;
    }
    pooled.success = MeanCurve(success);
    pooled.precision = MeanCurve(precision);
    return pooled;
}

} // namespace votrack
