/*
 * Expands one sequence into the list of runs a protocol asks for. SequenceRuns first collects the
 * base runs, with frames from TreStartFrames or boxes from SreBoxes, then repeats each for every
 * start shift, and names them last, because the name depends on how many there are.
 */
#include "eval/protocols/run_schedule.h"

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

// In a frame 640 wide, x -10 with width 50 becomes 0 to 40, and x 700 becomes the last column, 639
// to 640. The inner std::max calls keep each lower bound at or below its upper one, which
// std::clamp requires.
Box CutToFrame(const Box &box, const cv::Size &frame)
{
    const double width = frame.width, height = frame.height;
    const double x0 = std::clamp(box.x, 0.0, std::max(0.0, width - 1.0));
    const double y0 = std::clamp(box.y, 0.0, std::max(0.0, height - 1.0));
    const double x1 = std::clamp(box.x + box.width, x0 + 1.0, std::max(x0 + 1.0, width));
    const double y1 = std::clamp(box.y + box.height, y0 + 1.0, std::max(y0 + 1.0, height));
    return Box{x0, y0, x1 - x0, y1 - y0};
}

std::string RunName(const std::string &sequence, size_t index)
{
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_%02zu", index + 1);
    return sequence + suffix;
}

} // namespace

std::vector<int> TreStartFrames(int frames)
{
    std::vector<int> starts;
    for (int k = 0; k < kTreRuns; ++k) {
        // The product is taken in 64 bits so a long sequence cannot overflow it. For 100 frames
        // the starts are 1, 6, 11 and so on to 96; for 10 frames k = 0 and k = 1 both give 1.
        // Starts never decrease, so comparing with the last one finds every repeat.
        const int start = 1 + static_cast<int>(static_cast<long long>(k) * frames / kTreRuns);
        if (start <= frames && (starts.empty() || starts.back() != start)) {
            starts.push_back(start);
        }
    }
    return starts;
}

std::vector<Box> SreBoxes(const Box &first, const cv::Size &frame)
{
    const double dx = kSreShift * first.width, dy = kSreShift * first.height;
    const double shifts[8][2] = {{-dx, 0}, {dx, 0}, {0, -dy}, {0, dy}, {-dx, -dy}, {dx, -dy}, {-dx, dy}, {dx, dy}};
    std::vector<Box> boxes;
    for (const auto &shift : shifts) {
        boxes.push_back(CutToFrame(Box{first.x + shift[0], first.y + shift[1], first.width, first.height}, frame));
    }
    const double cx = first.x + first.width / 2, cy = first.y + first.height / 2;
    for (double scale : kSreScales) {
        const double w = first.width * scale, h = first.height * scale;
        boxes.push_back(CutToFrame(Box{cx - w / 2, cy - h / 2, w, h}, frame));
    }
    return boxes;
}

std::vector<RunStart> SequenceRuns(Protocol protocol, const std::string &sequence, const std::vector<Box> &truth,
                                   int frames, const cv::Size &frameSize, const std::vector<StartShift> &shifts)
{
    std::vector<RunStart> base;
    if (protocol == Protocol::Tre) {
        for (int start : TreStartFrames(frames)) {
            // A start on a frame the target is absent from (its box empty)
            // waits for the next frame it is back on.
            while (start <= frames && truth[static_cast<size_t>(start - 1)].width <= 0) {
                ++start;
            }
            // Several starts inside one absence move to the same frame; the first is kept.
            if (start <= frames && (base.empty() || base.back().firstFrame != start)) {
                base.push_back(RunStart{start, truth[static_cast<size_t>(start - 1)], "", 0, {}});
            }
        }
    } else if (protocol == Protocol::Sre) {
        for (const Box &box : SreBoxes(truth.front(), frameSize)) {
            base.push_back(RunStart{1, box, "", 0, {}});
        }
    } else {
        base.push_back(RunStart{1, truth.front(), "", 0, {}});
    }
    // No shifts given means one unshifted start, so the loop below still yields every base run.
    const std::vector<StartShift> starts = shifts.empty() ? std::vector<StartShift>{StartShift{}} : shifts;
    std::vector<RunStart> runs;
    for (const RunStart &run : base) {
        for (size_t s = 0; s < starts.size(); ++s) {
            RunStart shifted = run;
            shifted.start = static_cast<int>(s);
            shifted.shift = starts[s];
            runs.push_back(shifted);
        }
    }
    // SRE with 3 shifts gives 36 runs, and _01 to _03 share the first box.
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].name = runs.size() == 1 ? sequence : RunName(sequence, i);
    }
    return runs;
}

} // namespace votrack
