/*
 * Compares a parsed ground truth with the number and size of the frames it is meant for, throwing
 * at the first mismatch. The count is checked before the boxes, and boxes are quoted in the file's
 * own coordinates.
 */
#include "dataset/truth_check.h"

#include "common/error.h"

#include <cstdio>

namespace votrack {

std::string TruthBoxText(const SequenceTruth &truth, size_t frame)
{
    const Box &b = truth.boxes[frame];
    char text[96];
    // Undoes the parser's shift: a box stored at 10,20 with origin 1 prints as 11,21. %g keeps six
    // significant digits.
    std::snprintf(text, sizeof(text), "%g,%g,%g,%g", b.x + truth.origin, b.y + truth.origin, b.width, b.height);
    return text;
}

void CheckTruth(const SequenceTruth &truth, int frameCount, const cv::Size &frameSize, const std::string &frames,
                TruthCoverage coverage)
{
    const size_t boxes = truth.Frames();
    // The test for a positive count comes first, so the casts to size_t never see a negative
    // number.
    if (frameCount > 0 && (boxes > static_cast<size_t>(frameCount) ||
                           (coverage == TruthCoverage::EveryFrame && boxes < static_cast<size_t>(frameCount)))) {
        throw Error(truth.source + ": " + std::to_string(boxes) + " boxes for " + std::to_string(frameCount) +
                    " frames in " + frames);
    }
    const cv::Rect2d inside(0, 0, frameSize.width, frameSize.height);
    for (size_t i = 0; i < boxes; ++i) {
        const Box &b = truth.boxes[i];
        // Absent frames are skipped because their all-zero boxes would fail this test. Touching an
        // edge is not enough: a box at x 640 in a 640-wide frame has no overlap.
        if (truth.Present(i) && (cv::Rect2d(b.x, b.y, b.width, b.height) & inside).area() <= 0.0) {
            // Frame i is on line i + 1 because the parser takes one box per line and refuses blank
            // lines before or between them.
            throw Error(truth.source + ":" + std::to_string(i + 1) + ": the box " + TruthBoxText(truth, i) +
                        " lies wholly outside the " + std::to_string(frameSize.width) + "x" +
                        std::to_string(frameSize.height) + " frame (is it the ground truth of this input?)");
        }
    }
}

} // namespace votrack
