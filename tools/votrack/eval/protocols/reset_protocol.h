// The reset protocol of an evaluation, as tracking benchmarks run it: when a
// tracker loses the target (its overlap with the ground truth falls to 0, or
// the tracker itself stops tracking) it counts one failure, sits out, and is
// started again on the ground truth five frames after the failure. It scores
// the tracker itself: accuracy is the mean overlap over the frames it
// tracked (start frames and failure frames excluded), robustness the number
// of failures per 100 frames.
#ifndef VOTRACK_RESET_PROTOCOL_H
#define VOTRACK_RESET_PROTOCOL_H

namespace votrack {

class ResetRun {
public:
    static constexpr int kRestartDelay = 5;

    enum class Action {
        Start, // start the tracker on this frame's ground truth
        Step,  // track this frame, then report it with Scored
        Skip,  // the tracker sits out this frame
    };

    // What the tracker does on frame `frameNumber` (1-based, called once per
    // frame in order); a start waits for a usable ground-truth box.
    Action Next(int frameNumber, bool truthUsable);
    // The result of the Step of the current frame. On a frame the target is
    // absent from, there is nothing to lose: it counts neither as a failure
    // nor for the accuracy.
    void Scored(double overlap, bool tracking, bool present = true);

    int Failures() const { return mFailures; }
    int TrackedFrames() const { return mTrackedFrames; }
    double OverlapSum() const { return mOverlapSum; }

private:
    bool mRunning = false;
    int mFrame = 0;
    int mRestartAt = 1;
    int mFailures = 0;
    int mTrackedFrames = 0;
    double mOverlapSum = 0.0;
};

} // namespace votrack

#endif // VOTRACK_RESET_PROTOCOL_H
