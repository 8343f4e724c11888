/*
 * Builds the score table of an evaluation from its result folders. LoadEvaluation merges the
 * manifests, settles the lists of trackers and sequences, then reads the truths and scores one
 * cell per tracker and sequence. Truths and cells are found by position in the manifest's lists,
 * so those lists must be final before either is filled. ScoreCell walks the records of each run
 * once, gathering figures per start and for the whole cell; PoolCells joins chosen cells of one
 * tracker afterwards. An unknown layout, a lost truth file or a wrong box count ends the load with
 * an Error.
 */
#include "analysis/evaluation.h"

#include "common/error.h"
#include "dataset/sequence.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

SequenceTruth ScaledTruth(const ManifestSequence &sequence, double scale)
{
    const std::string &path = sequence.truthPath;
    std::error_code ec;
    Layout layout = Layout::Otb;
    if (!ParseLayout(sequence.layout, layout)) {
        throw Error(sequence.name + ": unknown layout '" + sequence.layout + "' in the manifest");
    }
    if (!fs::is_regular_file(path, ec)) {
        throw Error(path + ": the ground truth of " + sequence.name + " is gone (the folder was moved?)");
    }
    SequenceTruth truth = ReadSequenceTruth(layout, sequence.dir, path);
    // Too few boxes is an error because scoring looks boxes up by frame number without a bounds
    // check; surplus boxes are cut off below.
    if (static_cast<int>(truth.Frames()) < sequence.frames) {
        throw Error(path + ": " + std::to_string(truth.Frames()) + " boxes, but " + std::to_string(sequence.frames) +
                    " frames were evaluated");
    }
    truth.boxes.resize(static_cast<size_t>(sequence.frames));
    // Cut together with the boxes, so that one index serves both vectors.
    truth.absent.resize(static_cast<size_t>(sequence.frames));
    for (Box &box : truth.boxes) {
        // All four values are scaled: at 0.5 a box of 60 x 80 at (100, 40) becomes 30 x 40 at (50,
        // 20).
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
        // With the error code, a folder that has no results directory yields an empty loop instead
        // of an exception.
        for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(dir) / kResultsFolder, ec)) {
            if (entry.is_directory()) {
                keys.push_back(entry.path().filename().string());
            }
        }
        // Directory order is unspecified; sorting gives the added trackers, and so their table
        // rows, a fixed order within each folder.
        std::sort(keys.begin(), keys.end());
        for (const std::string &key : keys) {
            const bool known = std::any_of(manifest.trackers.begin(), manifest.trackers.end(),
                                           [&](const ManifestTracker &t) { return t.key == key; });
            if (!known) {
                // Without a manifest entry the folder name has to serve for all three fields. Once
                // added, the key counts as known, so the same folder name under a later directory
                // adds no second row.
                manifest.trackers.push_back(ManifestTracker{key, key, key});
            }
        }
    }
}

// The first folder, in the order given, that has the run's files supplies it. A wrong box count
// there is an error; later folders are not tried in its place.
RunResult ReadRun(const std::vector<std::string> &dirs, const ManifestTracker &tracker, const ManifestSequence &seq,
                  const ManifestRun &run)
{
    for (const std::string &dir : dirs) {
        const std::string trackerDir = (fs::path(dir) / kResultsFolder / tracker.key).string();
        if (!RunFilesExist(trackerDir, run.name)) {
            continue;
        }
        RunResult result{run.name, run.firstFrame, ReadRunFiles(trackerDir, run.name, run.firstFrame)};
        // Both ends count: a run from frame 41 of 100 has 60 records.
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

// Takes the runs by value and keeps them in the cell. startOfRun runs parallel to runs, and frame
// numbers in the records must lie within the truth.
Cell ScoreCell(std::vector<RunResult> runs, const std::vector<int> &startOfRun, int starts, const SequenceTruth &truth)
{
    Cell cell;
    // At least one start, so the clamp below has a valid range even when the manifest says 0.
    cell.starts.resize(static_cast<size_t>(std::max(1, starts)));
    std::vector<std::vector<FrameScore>> startScores(cell.starts.size());
    std::vector<double> normErrors;
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t start =
            static_cast<size_t>(std::clamp(startOfRun[i], 0, static_cast<int>(cell.starts.size()) - 1));
        StartFigures &figures = cell.starts[start];
        figures.twoSided.Add(MeasureTwoSided(TwoSidedFramesOf(runs[i].records, truth)));
        std::vector<ResetFrame> resetFrames;
        for (const FrameRecord &r : runs[i].records) {
            // Frames are numbered from 1 and the truth is indexed from 0.
            const size_t index = static_cast<size_t>(r.frame - 1);
            const Box &gt = truth.boxes[index];
            const bool present = truth.Present(index);
            const Box *box = r.hasBox ? &r.box : nullptr;
            const double iou = box ? Iou(*box, gt) : 0.0;
            ++figures.frames;
            cell.tracked += r.tracking ? 1 : 0;
            // One record without a self-report makes the flag false for the whole cell, and it
            // stays so.
            cell.trackedKnown = cell.trackedKnown && r.selfReport;
            if (r.timed) {
                cell.timedMs.push_back(r.ms);
                // A negative CPU time is left out, so timedCpuMs can be shorter than timedMs and
                // the two must not be paired by index.
                if (r.cpuMs >= 0.0) {
                    cell.timedCpuMs.push_back(r.cpuMs);
                }
            }
            // Added before absent frames are skipped: the burn-in and the fragments are worked out
            // over the run's unbroken sequence of frames.
            resetFrames.push_back(ResetFrame{r.event, iou, present});
            if (r.event == FrameEvent::Failure) {
                ++figures.failures;
            }
            if (!present) {
                ++cell.absent;
                // Without a target, reporting no box is the right answer. The frame then leaves
                // the loop body, so it counts in the frame, timing and failure totals but not in
                // the curves or overlaps.
                cell.absentRight += box ? 0 : 1;
                continue;
            }
            cell.scores.push_back(Score(box, gt));
            startScores[start].push_back(cell.scores.back());
            normErrors.push_back(NormalisedCentreError(box, gt));
            // The start frame stays in the curves but is kept out of the overlap figures.
            if (r.event != FrameEvent::Start) {
                cell.overlaps.Add(cell.scores.back().iou);
            }
            // Sum and count grow together, which Accuracy relies on when it divides them; a
            // tracked frame without a box adds to neither.
            if (r.event == FrameEvent::Tracked && r.hasBox) {
                ++figures.trackedAfterStart;
                figures.overlapSum += iou;
            }
        }
        figures.burnInAccuracy.Add(ResetAccuracy(resetFrames, kAccuracyBurnIn));
        cell.burnInAccuracy.Add(ResetAccuracy(resetFrames, kAccuracyBurnIn));
        const std::vector<ResetFragment> fragments = ResetFragments(resetFrames);
        cell.fragments.insert(cell.fragments.end(), fragments.begin(), fragments.end());
    }
    cell.normPrecision = NormPrecisionCurve(normErrors);
    // Per-start totals are summed into the cell only here. The burn-in accuracy was already added
    // run by run above, and adding it again would count it twice.
    for (size_t s = 0; s < cell.starts.size(); ++s) {
        StartFigures &figures = cell.starts[s];
        cell.frames += figures.frames;
        figures.success = SuccessCurve(startScores[s]);
        figures.precision = PrecisionCurve(startScores[s]);
        cell.failures += figures.failures;
        cell.trackedAfterStart += figures.trackedAfterStart;
        cell.overlapSum += figures.overlapSum;
        cell.twoSided.Add(figures.twoSided);
    }
    // Computed from all the cell's frames rather than from the curves of the starts, so a start
    // with more frames weighs more.
    cell.success = SuccessCurve(cell.scores);
    cell.precision = PrecisionCurve(cell.scores);
    // Moved last, because the loop above reads the records out of runs.
    cell.runs = std::move(runs);
    return cell;
}

} // namespace

// Loads and scores everything in one go; a non-empty `only` limits the evaluation to the sequences
// it names, and a name not found is an error.
Evaluation LoadEvaluation(const std::vector<std::string> &dirs, const std::vector<std::string> &only)
{
    Evaluation evaluation;
    evaluation.dirs = dirs;
    std::vector<Manifest> manifests;
    for (const std::string &dir : dirs) {
        manifests.push_back(LoadManifest(dir));
    }
    evaluation.manifest = MergeManifests(manifests, dirs);
    // Has to come before the scoring, which makes one row of cells for each tracker in the
    // manifest.
    AddForeignTrackers(dirs, evaluation.manifest);
    if (!only.empty()) {
        std::vector<ManifestSequence> kept;
        for (const std::string &name : only) {
            auto it = std::find_if(evaluation.manifest.sequences.begin(), evaluation.manifest.sequences.end(),
                                   [&](const ManifestSequence &seq) { return seq.name == name; });
            if (it == evaluation.manifest.sequences.end()) {
                throw Error("--only: no sequence " + name + " in " + dirs.front() +
                            (dirs.size() > 1 ? " or the other folders" : ""));
            }
            kept.push_back(*it);
        }
        // Restores the order of the manifest index, whatever order the names were given in.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ManifestSequence &a, const ManifestSequence &b) { return a.index < b.index; });
        evaluation.manifest.sequences = kept;
    }
    const Manifest &m = evaluation.manifest;
    for (const ManifestSequence &seq : m.sequences) {
        // One truth per sequence in the same order, so truths[s] belongs to sequences[s] and to
        // cells[t][s].
        evaluation.truths.push_back(ScaledTruth(seq, m.scale));
    }
    for (const ManifestTracker &tracker : m.trackers) {
        std::vector<Cell> row;
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            std::vector<RunResult> runs;
            std::vector<int> startOfRun;
            for (const ManifestRun &run : m.sequences[s].runs) {
                runs.push_back(ReadRun(dirs, tracker, m.sequences[s], run));
                startOfRun.push_back(run.start);
            }
            row.push_back(ScoreCell(std::move(runs), startOfRun, m.starts, evaluation.truths[s]));
        }
        evaluation.cells.push_back(std::move(row));
    }
    return evaluation;
}

std::vector<TwoSidedFrame> TwoSidedFramesOf(const std::vector<FrameRecord> &records, const SequenceTruth &truth)
{
    std::vector<TwoSidedFrame> frames;
    for (const FrameRecord &r : records) {
        const size_t index = static_cast<size_t>(r.frame - 1);
        TwoSidedFrame f;
        f.frame = r.frame;
        f.truth = truth.boxes[index];
        // A truth box without area counts as no target, even on a frame marked as present.
        f.hasTarget = truth.Present(index) && f.truth.width > 0 && f.truth.height > 0;
        // A box alone is not a report: the tracker must also say that it is tracking.
        f.reported = r.tracking && r.hasBox;
        f.box = r.box;
        f.stopReason = r.stopReason;
        frames.push_back(f);
    }
    return frames;
}

// Counts and sums are added up, so long sequences weigh more there, while curves go to MeanCurve
// one per sequence, whatever its length. Overlap sums of 80 over 100 frames and 90 over 300 thus
// pool to 170 / 400 = 0.425 in Accuracy. The pooled cell's runs and scores stay empty.
Cell PoolCells(const Evaluation &evaluation, size_t tracker, const std::vector<size_t> &positions)
{
    Cell pooled;
    std::vector<std::vector<double>> success, precision, normPrecision;
    // The same lower bound as in ScoreCell, so starts[k] exists in each cell read below.
    const size_t starts = static_cast<size_t>(std::max(1, evaluation.manifest.starts));
    pooled.starts.resize(starts);
    for (size_t k = 0; k < starts; ++k) {
        std::vector<std::vector<double>> startSuccess, startPrecision;
        StartFigures &figures = pooled.starts[k];
        for (size_t s : positions) {
            const StartFigures &cell = evaluation.cells[tracker][s].starts[k];
            startSuccess.push_back(cell.success);
            startPrecision.push_back(cell.precision);
            figures.frames += cell.frames;
            figures.failures += cell.failures;
            figures.trackedAfterStart += cell.trackedAfterStart;
            figures.overlapSum += cell.overlapSum;
            figures.twoSided.Add(cell.twoSided);
            figures.burnInAccuracy.Add(cell.burnInAccuracy);
        }
        figures.success = MeanCurve(startSuccess);
        figures.precision = MeanCurve(startPrecision);
    }
    for (size_t s : positions) {
        const Cell &cell = evaluation.cells[tracker][s];
        success.push_back(cell.success);
        precision.push_back(cell.precision);
        pooled.frames += cell.frames;
        pooled.tracked += cell.tracked;
        pooled.trackedKnown = pooled.trackedKnown && cell.trackedKnown;
        pooled.timedMs.insert(pooled.timedMs.end(), cell.timedMs.begin(), cell.timedMs.end());
        pooled.timedCpuMs.insert(pooled.timedCpuMs.end(), cell.timedCpuMs.begin(), cell.timedCpuMs.end());
        pooled.failures += cell.failures;
        pooled.trackedAfterStart += cell.trackedAfterStart;
        pooled.overlapSum += cell.overlapSum;
        pooled.twoSided.Add(cell.twoSided);
        normPrecision.push_back(cell.normPrecision);
        pooled.overlaps.Add(cell.overlaps);
        pooled.absent += cell.absent;
        pooled.absentRight += cell.absentRight;
        pooled.burnInAccuracy.Add(cell.burnInAccuracy);
        pooled.fragments.insert(pooled.fragments.end(), cell.fragments.begin(), cell.fragments.end());
    }
    pooled.success = MeanCurve(success);
    pooled.precision = MeanCurve(precision);
    pooled.normPrecision = MeanCurve(normPrecision);
    return pooled;
}

double Accuracy(const Cell &cell)
{
    // Zero when no frame was tracked after a start, which avoids dividing by zero.
    return cell.trackedAfterStart > 0 ? cell.overlapSum / cell.trackedAfterStart : 0.0;
}

double FailuresPer100(const Cell &cell)
{
    // 3 failures in 600 frames give 0.5; a cell without frames divides by 1 instead of 0.
    return 100.0 * cell.failures / std::max(1, cell.frames);
}

} // namespace votrack
