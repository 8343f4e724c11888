// Figures of the reset protocol as the VOT toolkit computes them:
//   accuracy with a burn-in: the mean overlap over the tracked frames, leaving
//     out the first 10 frames of every start (the start's own included),
//     where a tracker just given the box is right by construction; without
//     it, a tracker that fails often is rewarded with easy frames;
//   expected average overlap (EAO): every start begins a fragment that runs to
//     the failure (then counts overlap 0 onwards) or to the end of the
//     sequence. The expected overlap of length N is the mean, over the
//     fragments that failed or last N frames, of their mean overlap over
//     frames 1..N after the start; EAO is its mean over N in an interval of
//     typical sequence lengths.
// Absent frames count in neither.
#ifndef VOTRACK_ANALYSIS_RESET_FIGURES_H
#define VOTRACK_ANALYSIS_RESET_FIGURES_H

#include "analysis/result_files.h"

#include <optional>
#include <vector>

namespace votrack {

constexpr int kAccuracyBurnIn = 10;

// One frame of a reset run: what the tracker did, its overlap with the truth
// and whether the target is present.
struct ResetFrame {
    FrameEvent event = FrameEvent::Tracked;
    double overlap = 0.0;
    bool present = true;
};

struct AccuracyTally {
    double overlapSum = 0.0;
    int frames = 0;
    void Add(const AccuracyTally &other);
    double Mean() const { return frames > 0 ? overlapSum / frames : 0.0; }
};

// Tracked frames with the target present, those of the first `burnIn` frames
// of each start left out (0: every tracked frame, the older figure).
AccuracyTally ResetAccuracy(const std::vector<ResetFrame> &frames, int burnIn);

struct ResetFragment {
    std::vector<double> overlaps; // frames after the start, to the failure or the end; absent frames left out
    bool failed = false;
};

std::vector<ResetFragment> ResetFragments(const std::vector<ResetFrame> &frames);

// Expected overlap for lengths 1..maxLength at positions 0..maxLength-1;
// negative where no fragment counts for that length.
std::vector<double> ExpectedOverlapCurve(const std::vector<ResetFragment> &fragments, int maxLength);

struct EaoInterval {
    int low = 1;
    int high = 1;
};

// The lengths between the first and third quartiles of the sequences'
// lengths (frames after the first): the middle half of them.
EaoInterval TypicalLengths(const std::vector<int> &sequenceFrames);

// Mean of the expected overlap over the lengths of `interval` that any
// fragment counts for; none when no fragment counts for any of them (the
// sequences are shorter than the interval and never failed).
std::optional<double> ExpectedAverageOverlap(const std::vector<ResetFragment> &fragments, const EaoInterval &interval);

} // namespace votrack

#endif // VOTRACK_ANALYSIS_RESET_FIGURES_H
