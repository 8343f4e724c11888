/*
 * Computes accuracy and expected average overlap from the frames of reset runs. Accuracy is kept
 * as a sum and a count, so tallies can be added before dividing and each frame weighs the same.
 * For the other figure, ResetFragments cuts the frames at each start, ExpectedOverlapCurve
 * averages the fragments for each length, and ExpectedAverageOverlap averages that curve over an
 * interval.
 */
#include "analysis/reset_figures.h"

#include "analysis/metrics.h"

#include <algorithm>
#include <cmath>

namespace votrack {

void AccuracyTally::Add(const AccuracyTally &other)
{
    overlapSum += other.overlapSum;
    frames += other.frames;
}

AccuracyTally ResetAccuracy(const std::vector<ResetFrame> &frames, int burnIn)
{
    AccuracyTally tally;
    int sinceStart = 0;
    for (const ResetFrame &f : frames) {
        // Absent frames advance this count too. With burnIn 10 the start is 0 and the next nine
        // frames are left out; the tenth after the start is the first that can count.
        sinceStart = f.event == FrameEvent::Start ? 0 : sinceStart + 1;
        if (f.event == FrameEvent::Tracked && f.present && sinceStart >= burnIn) {
            tally.overlapSum += f.overlap;
            ++tally.frames;
        }
    }
    return tally;
}

std::vector<ResetFragment> ResetFragments(const std::vector<ResetFrame> &frames)
{
    std::vector<ResetFragment> fragments;
    bool open = false;
    for (const ResetFrame &f : frames) {
        if (f.event == FrameEvent::Start) {
            fragments.emplace_back();
            open = true;
        } else if (open && f.event == FrameEvent::Failure) {
            // The failure frame adds its 0 whether or not the target is present. Closing the
            // fragment ignores later frames until the next start.
            fragments.back().overlaps.push_back(0.0);
            fragments.back().failed = true;
            open = false;
        } else if (open && f.event == FrameEvent::Tracked && f.present) {
            fragments.back().overlaps.push_back(f.overlap);
        }
    }
    return fragments;
}

std::vector<double> ExpectedOverlapCurve(const std::vector<ResetFragment> &fragments, int maxLength)
{
    std::vector<double> curve(static_cast<size_t>(std::max(0, maxLength)), -1.0);
    for (int n = 1; n <= maxLength; ++n) {
        double sum = 0.0;
        int counted = 0;
        for (const ResetFragment &fragment : fragments) {
            const int length = static_cast<int>(fragment.overlaps.size());
            if (!fragment.failed && length < n) {
                continue; // it ended with the sequence: nothing is known of frame n
            }
            double overlapSum = 0.0;
            // A failed fragment {0.8, 0.6, 0.0} sums to 1.4 at n = 4 and gives 1.4 / 4 = 0.35; the
            // missing frame needs no stored zero.
            for (int i = 0; i < std::min(n, length); ++i) {
                overlapSum += fragment.overlaps[static_cast<size_t>(i)];
            }
            sum += overlapSum / n; // after a failure every frame counts 0
            ++counted;
        }
        if (counted > 0) {
            curve[static_cast<size_t>(n - 1)] = sum / counted;
        }
    }
    return curve;
}

EaoInterval TypicalLengths(const std::vector<int> &sequenceFrames)
{
    std::vector<double> lengths;
    for (int frames : sequenceFrames) {
        // The first frame is the start, so 101 frames give length 100; the floor of 1 keeps the
        // length usable as a curve position.
        lengths.push_back(std::max(1, frames - 1));
    }
    if (lengths.empty()) {
        return {};
    }
    EaoInterval interval;
    interval.low = std::max(1, static_cast<int>(std::lround(Percentile(lengths, 25))));
    interval.high = std::max(interval.low, static_cast<int>(std::lround(Percentile(lengths, 75))));
    return interval;
}

std::optional<double> ExpectedAverageOverlap(const std::vector<ResetFragment> &fragments, const EaoInterval &interval)
{
    const std::vector<double> curve = ExpectedOverlapCurve(fragments, interval.high);
    double sum = 0.0;
    int counted = 0;
    for (int n = interval.low; n <= interval.high; ++n) {
        // Length n sits at n - 1, so interval.low must be at least 1, as TypicalLengths ensures.
        const double value = curve[static_cast<size_t>(n - 1)];
        // Negative marks a length without data; adding it would pull the mean down.
        if (value >= 0.0) {
            sum += value;
            ++counted;
        }
    }
    if (counted == 0) {
        return std::nullopt;
    }
    return sum / counted;
}

} // namespace votrack
